#include "core/insights/ShareInsights.h"

#include <algorithm>

namespace lumavert {

double ShareInsights::timeSaved(qint64 words, double spokenSeconds)
{
    constexpr double typingWordsPerMinute = 40;
    return std::max(0.0, double(words) * 60 / typingWordsPerMinute - spokenSeconds);
}

ShareInsights ShareInsights::make(ShareRange range, const std::vector<ActivitySample>& samples,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    ShareInsights insights;
    insights.range = range;
    insights.until = now;
    const QDate today = calendar.day(now);
    switch (range) {
    case ShareRange::last7Days:
        insights.from = calendar.startOf(today.addDays(-6));
        break;
    case ShareRange::lastWeek: {
        const QDate thisWeek = calendar.weekStart(today);
        insights.from = calendar.startOf(thisWeek.addDays(-7));
        insights.until = calendar.startOf(thisWeek);
        break;
    }
    case ShareRange::allTime:
        break;
    }

    std::vector<ActivitySample> inRange;
    double spoken = 0;
    for (const ActivitySample& sample : samples) {
        if (insights.from.isValid() && sample.at < insights.from)
            continue;
        // The end of a past week is exclusive; "now" itself counts.
        if (range == ShareRange::lastWeek ? sample.at >= insights.until : sample.at > now)
            continue;
        inRange.push_back(sample);
        insights.words += sample.words;
        spoken += sample.seconds;
    }
    insights.dictations = int(inRange.size());
    insights.activeDays = int(calendar.activeDays(inRange, now).size());
    insights.streak = calendar.streak(
        inRange, range == ShareRange::lastWeek ? insights.until.addMSecs(-1) : now);
    insights.savedSeconds = timeSaved(insights.words, spoken);
    return insights;
}

} // namespace lumavert
