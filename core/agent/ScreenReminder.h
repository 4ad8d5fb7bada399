#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumavert {

// At most one reminder a day that the agent could not see the screen.
struct ScreenReminder
{
    // None, or a suite that cannot be opened, means the standard user defaults.
    std::optional<QString> suiteName;

    static constexpr qint64 interval = 86400; // seconds

    bool isDue(const QDateTime& now) const;
    void markShown(const QDateTime& date) const;

    bool operator==(const ScreenReminder&) const = default;
};

} // namespace lumavert
