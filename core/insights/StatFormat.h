#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// Statistics texts in United States English whatever the user's locale: en_US grouping,
// English words, m and h. Rounding is to the nearest whole, halves away from zero.
namespace StatFormat {

// 1234567 → "1,234,567".
QString number(qint64 value);
// "1 word", "0 words", "1,500 words".
QString words(qint64 count);
// "45 m", "2 h 5 m", "10 h", "1,250 h"; none under 30 seconds, and none for seconds that are
// not finite, negative or too large to count in minutes.
std::optional<QString> duration(double seconds);
// "1.5×"; "0.0×" for a ratio that is not finite, negative or too large.
QString multiplier(double ratio);

struct Run
{
    enum class Kind { number, unit };
    Kind kind;
    QString text;
    bool operator==(const Run&) const = default;
};

// "2 h 5 m" → 2, h, 5, m; "1,234 words" → 1,234, words: a comma or full stop stays in the run it
// is in, so that numbers and units can be drawn in different sizes.
std::vector<Run> runs(const QString& figure);

} // namespace StatFormat

// Whether this week's words are worth calling out as a rise over the week before.
namespace WeekComparison {

inline constexpr qint64 minimumLastWeek = 300;

// The rise in whole percent; none under 300 words last week, for a fall, a rise under 5 % or
// one over 500 %.
std::optional<int> percentUp(qint64 thisWeek, qint64 lastWeek);

} // namespace WeekComparison
} // namespace lumavert
