#include "core/insights/DashboardStats.h"

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

// A day of the calendar, or `fallback` when the calendar cannot form it.
QDate dayOr(const QDate& day, const QDate& fallback)
{
    return day.isValid() ? day : fallback;
}

} // namespace

double DashboardStats::timeSaved(const std::vector<ActivitySample>& samples)
{
    qint64 words = 0;
    double seconds = 0;
    for (const ActivitySample& sample : samples) {
        if (!sample.isTimed())
            continue;
        words += sample.words;
        seconds += *sample.durationSeconds;
    }
    return std::max(0.0, double(words) / typingWordsPerMinute * 60.0 - seconds);
}

int DashboardStats::level(qint64 words)
{
    if (words <= 0)
        return 0;
    if (words < 250)
        return 1;
    if (words < 500)
        return 2;
    if (words < 750)
        return 3;
    return 4;
}

DashboardStats DashboardStats::make(const std::vector<ActivitySample>& samples,
    const QDateTime& now, const InsightsCalendar& calendar)
{
    DashboardStats stats;
    stats.calendar = calendar;
    stats.totalDictations = int(samples.size());

    InsightsCalendar::Reckoner reckoner(calendar);
    std::vector<QDate> sampleDays;
    sampleDays.reserve(samples.size());
    std::vector<const ActivitySample*> timed;
    for (const ActivitySample& sample : samples) {
        stats.totalWords += sample.words;
        sampleDays.push_back(reckoner.day(sample.startedAt));
        stats.wordsByDay[sampleDays.back()] += sample.words;
        if (sample.isTimed())
            timed.push_back(&sample);
    }

    const auto newestEnd
        = timed.size() > size_t(speedSampleCount) ? timed.begin() + speedSampleCount : timed.end();
    std::partial_sort(timed.begin(), newestEnd, timed.end(),
        [](const ActivitySample* a, const ActivitySample* b) {
            return a->startedAt > b->startedAt;
        });
    qint64 speedWords = 0;
    double speedSeconds = 0;
    for (auto it = timed.begin(); it != newestEnd; ++it) {
        speedWords += (*it)->words;
        speedSeconds += *(*it)->durationSeconds;
    }
    if (speedSeconds >= minimumSpeedSeconds) {
        const double wpm = double(speedWords) / (speedSeconds / 60.0);
        stats.averageWPM = std::isfinite(wpm) && wpm < 2e9 ? int(std::llround(wpm)) : 0;
    }

    stats.timeSavedSeconds = timeSaved(samples);

    const QDate today = calendar.day(now);
    const QDate weekStart = dayOr(today.addDays(-6), today);
    const QDate lastWeekStart = dayOr(today.addDays(-13), today);
    for (auto it = stats.wordsByDay.cbegin(); it != stats.wordsByDay.cend(); ++it) {
        if (it.key() >= weekStart && it.key() <= today)
            stats.wordsThisWeek += it.value();
        else if (it.key() >= lastWeekStart && it.key() < weekStart)
            stats.wordsLastWeek += it.value();
    }
    std::vector<ActivitySample> thisWeek;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (sampleDays[i] >= weekStart)
            thisWeek.push_back(samples[i]);
    }
    stats.timeSavedThisWeekSeconds = timeSaved(thisWeek);

    const auto active = [&](const QDate& day) { return stats.wordsByDay.value(day, 0) > 0; };
    QDate cursor = active(today) ? today : dayOr(today.addDays(-1), today);
    while (cursor.isValid() && active(cursor)) {
        ++stats.currentStreak;
        cursor = cursor.addDays(-1);
    }

    std::vector<QDate> days;
    for (auto it = stats.wordsByDay.cbegin(); it != stats.wordsByDay.cend(); ++it) {
        if (it.value() > 0)
            days.push_back(it.key());
    }
    std::sort(days.begin(), days.end());
    int run = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        run = i > 0 && days[i - 1].addDays(1) == days[i] ? run + 1 : 1;
        stats.longestStreak = std::max(stats.longestStreak, run);
    }
    return stats;
}

qint64 DashboardStats::words(const QDateTime& date) const
{
    return wordsByDay.value(calendar.day(date), 0);
}

int DashboardStats::activeDays() const
{
    return int(
        std::count_if(wordsByDay.cbegin(), wordsByDay.cend(), [](qint64 w) { return w > 0; }));
}

} // namespace lumavert
