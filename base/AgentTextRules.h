#pragma once

#include <QString>
#include <QStringList>

namespace lumavert::AgentTextRules {

// Line-break characters: LF, VT, FF, CR, NEL, LS, PS.
bool isLineBreak(char32_t c);
// Horizontal white space (space separators and tab), no line breaks.
bool isWhite(char32_t c);
bool isWhiteOrLineBreak(char32_t c);

// Trims spaces and tabs only; line breaks at the ends stay.
QString trimWhite(const QString& text);
QString trimWhiteAndLineBreaks(const QString& text);
// Pieces between runs of white space and line breaks, empty pieces dropped.
QStringList splitWhiteAndLineBreaks(const QString& text);

// Puts a backslash before the slash of every closing tag (white space inside and letter case
// ignored) of the given block names, so quoted text cannot end one of those blocks.
QString guardClosingTags(const QString& text, const QStringList& names);

// The scalar at `index` and how many UTF-16 units it takes.
char32_t scalarAt(const QString& text, qsizetype index, int* width);

} // namespace lumavert::AgentTextRules
