#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/Celebration.h"
#include "core/insights/CelebrationHistory.h"
#include "core/insights/InsightsCalendar.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert::Milestones {

// Thresholds of each kind, smallest first.
inline constexpr qint64 wordThresholds[]
    = { 1'000, 5'000, 10'000, 25'000, 50'000, 100'000, 250'000, 500'000, 1'000'000 };
inline constexpr int streakThresholds[] = { 3, 7, 14, 30, 60, 100, 365 };
inline constexpr int activeDayThresholds[] = { 10, 25, 50, 100, 200, 365, 500, 1'000 };

struct Next
{
    Celebration celebration;
    // The celebrated keys once this one is recorded.
    QSet<QString> keys;
    bool operator==(const Next&) const = default;
};

// The first milestone reached and not yet celebrated: words, then streak, then active days,
// then last week's recap. Of one kind only the highest reached is offered; the lower ones it
// passed count as celebrated with it.
std::optional<Next> next(const std::vector<ActivitySample>& samples,
    const CelebrationHistory& history, const QDateTime& now, const InsightsCalendar& calendar);
// Every milestone key the samples reach at `now`.
QSet<QString> keys(const std::vector<ActivitySample>& samples, const QDateTime& now,
    const InsightsCalendar& calendar);
// "2026-12-19": the day of `now` in the calendar.
QString dayKey(const QDateTime& now, const InsightsCalendar& calendar);

} // namespace lumavert::Milestones
