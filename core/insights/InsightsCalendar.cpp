#include "core/insights/InsightsCalendar.h"

namespace lumavert {

QSet<QDate> InsightsCalendar::activeDays(
    const std::vector<ActivitySample>& samples, const QDateTime& now) const
{
    QSet<QDate> days;
    for (const ActivitySample& sample : samples) {
        if (sample.at <= now)
            days.insert(day(sample.at));
    }
    return days;
}

int InsightsCalendar::streak(const std::vector<ActivitySample>& samples, const QDateTime& now) const
{
    const QSet<QDate> days = activeDays(samples, now);
    QDate cursor = day(now);
    if (!days.contains(cursor))
        cursor = cursor.addDays(-1);
    int count = 0;
    while (days.contains(cursor)) {
        ++count;
        cursor = cursor.addDays(-1);
    }
    return count;
}

} // namespace lumavert
