#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert::ConversationScope {

// One line of conversation or page text as read, speaker tag and all, with where it sat.
struct Line
{
    enum class Place { above, visible, below };
    QString text;
    Place place = Place::visible;
    bool operator==(const Line&) const = default;
};

inline const QString aboveMarker = QStringLiteral("\u27E6scrolled away, above the screen\u27E7");
inline const QString visibleMarker = QStringLiteral("\u27E6on screen now\u27E7");
inline const QString belowMarker = QStringLiteral("\u27E6further down, not on screen\u27E7");

inline const QString leftTag = QStringLiteral("[left] ");
inline const QString rightTag = QStringLiteral("[right] ");

// The share of the reference height a child must reach to count as the tall one.
inline constexpr double tallChildShare = 0.6;

// The visible lines in full, then as many lines from just above and just below the screen as
// the budget (characters) leaves room for, each group under its marker.
QString render(const std::vector<Line>& lines, int budget);

bool isOnScreen(const std::optional<QRectF>& frame, const std::vector<QRectF>& ancestors,
    const QRectF& visibleArea);
bool isTinyFrame(const std::optional<QRectF>& frame);
std::optional<int> paneIndex(
    const std::vector<QRectF>& candidates, const QRectF& reference, double referenceHeight);
std::optional<int> tallChildIndex(const std::vector<double>& heights, double referenceHeight);
// "[left] ", "[right] " or "" for a centred or pane-wide bubble.
QString speakerTag(const std::optional<QRectF>& bubble, const QRectF& pane);

// One chat message from its accessibility title: "Name: message" and whether the user sent it.
std::optional<std::pair<QString, bool>> clean(const std::optional<QString>& title);
std::optional<QString> cleanText(const std::optional<QString>& text);
// Without icon-font glyphs (private-use characters).
QString stripPrivateUse(const QString& text);

// Lines that show how the user writes: their own lines when there are enough to judge, else the
// chat's lines and the lines of the mail being written.
QStringList styleSamples(const QString& conversation, const std::optional<QString>& fieldText);
QStringList ownLines(const QString& text);
QStringList chatLines(const QString& text);
QStringList mailLines(const QString& text);
bool isTimeStamp(const QString& text);

} // namespace lumavert::ConversationScope
