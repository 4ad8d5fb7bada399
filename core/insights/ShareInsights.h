#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"

#include <QDateTime>

#include <vector>

namespace lumavert {

enum class ShareRange { last7Days, lastWeek, allTime };

// The figures of a share card for one range.
struct ShareInsights
{
    ShareRange range = ShareRange::allTime;
    QDateTime from; // invalid for all time
    QDateTime until;
    qint64 words = 0;
    int dictations = 0;
    int activeDays = 0;
    // The streak at the end of the range.
    int streak = 0;
    double savedSeconds = 0;

    bool operator==(const ShareInsights&) const = default;

    // A card with nothing dictated in its range says nothing worth sharing.
    bool canShare() const { return dictations > 0 && words > 0; }

    // last7Days: today and the six days before; lastWeek: the calendar week before this one.
    static ShareInsights make(ShareRange range, const std::vector<ActivitySample>& samples,
        const QDateTime& now, const InsightsCalendar& calendar);
    // Typing at 40 words a minute, less the time spent speaking; never below zero.
    static double timeSaved(qint64 words, double spokenSeconds);
};

} // namespace lumavert
