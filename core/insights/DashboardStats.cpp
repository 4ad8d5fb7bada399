#include "core/insights/DashboardStats.h"

#include "core/insights/ShareInsights.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace lumavert {

DashboardStats DashboardStats::make(const std::vector<ActivitySample>& samples,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    DashboardStats stats;
    stats.calendar = calendar;
    const QDate today = calendar.day(now);
    double spokenThisWeek = 0;
    qint64 timedWords = 0;
    double timedSeconds = 0;
    for (const auto& sample : samples) {
        if (sample.at > now)
            continue;
        const QDate day = calendar.day(sample.at);
        stats.wordsByDay[day] += sample.words;
        const qint64 back = day.daysTo(today);
        if (back >= 0 && back < 7) {
            stats.wordsThisWeek += sample.words;
            spokenThisWeek += sample.seconds;
        } else if (back >= 7 && back < 14) {
            stats.wordsLastWeek += sample.words;
        }
        if (sample.seconds > 0) {
            timedWords += sample.words;
            timedSeconds += sample.seconds;
        }
    }
    stats.timeSavedThisWeekSeconds = ShareInsights::timeSaved(stats.wordsThisWeek, spokenThisWeek);
    if (timedSeconds > 0)
        stats.averageWPM = int(std::lround(double(timedWords) * 60 / timedSeconds));
    stats.currentStreak = calendar.streak(samples, now);
    QList<QDate> days = calendar.activeDays(samples, now).values();
    std::sort(days.begin(), days.end());
    int run = 0;
    for (qsizetype i = 0; i < days.size(); ++i) {
        run = (i > 0 && days[i - 1].daysTo(days[i]) == 1) ? run + 1 : 1;
        stats.longestStreak = std::max(stats.longestStreak, run);
    }
    stats.longestStreak = std::max(stats.longestStreak, stats.currentStreak);
    return stats;
}

std::optional<int> WeekComparison::percentChange(qint64 thisWeek, qint64 lastWeek)
{
    if (lastWeek < 300)
        return std::nullopt;
    const double ratio = double(thisWeek - lastWeek) / double(lastWeek);
    if (ratio < 0.05 || ratio > 5)
        return std::nullopt;
    return int(std::lround(ratio * 100));
}

} // namespace lumavert
