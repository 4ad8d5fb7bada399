#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace lumavert {

// Lines read from a picture of the screen put back in reading order, and the script tests the
// screen-reading features share.
namespace TextLensLayout {

// One recognised line; boxes of one call share a space whose y axis grows downward.
struct Line
{
    QString text;
    QRectF rect;
    bool operator==(const Line&) const = default;
};

// Rows top to bottom, each left to right (right to left when it holds Arabic script), one line
// feed between rows and two where the gap says a new paragraph begins. A text caret in the
// picture, read as a bar, is left out (`withoutCaret`).
QString text(const QList<Line>& lines);

// The line without the bar a blinking caret is read as: the line's only "|" when it stands
// alone or touches a word on one side and a space or the line's end on the other ("world|",
// "|Hello"). A bar between spaces or inside a word ("ls|grep"), and the bars of a line with
// several (a table's), stay.
QString withoutCaret(const QString& line);

// The first scalar in the Arabic block or the Arabic presentation forms, if any.
std::optional<char32_t> firstArabicScalar(const QString& text);
bool hasArabicScript(const QString& text);

// The dragged rectangle inside the screen, whole-numbered; nothing when less than 8 points
// remain in either direction.
std::optional<QRectF> clampedSelection(const QRectF& dragged, const QRectF& screen);

// Arabic kaf, yeh and alef maksura in their Persian forms.
QString persianLetters(const QString& text);

} // namespace TextLensLayout

// Hebrew, Arabic and the other right-to-left scripts of U+0590–U+08FF.
bool hasRightToLeftScript(const QString& text);

} // namespace lumavert
