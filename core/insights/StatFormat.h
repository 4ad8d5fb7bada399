#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace lumavert::StatFormat {

// With the en_US grouping, whatever the user's locale: 1234 is "1,234".
QString number(qint64 value);
// Whole minutes, halves rounded away from zero: none under a minute, "45 m", "1 h 5 m", "2 h".
std::optional<QString> duration(double seconds);

struct Run
{
    enum class Kind { number, unit };
    Kind kind;
    QString text;
    bool operator==(const Run&) const = default;
};

// "1 h 5 m" → 1, h, 5, m; "1,234" → 1,234: a comma or full stop continues the run it is in.
std::vector<Run> runs(const QString& figure);

} // namespace lumavert::StatFormat
