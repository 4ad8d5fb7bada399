#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <vector>

namespace lumavert {

// The dashboard's counters of a list of dictations, computed whole in one calendar.
struct DashboardStats
{
    qint64 totalWords = 0;
    int totalDictations = 0;
    // Over the newest timed samples; 0 when no speed can be given.
    int averageWPM = 0;
    double timeSavedSeconds = 0;
    // Days in a row ending today, or yesterday while today has no words yet.
    int currentStreak = 0;
    int longestStreak = 0;
    // Today and the six days before, and the seven days before those.
    qint64 wordsThisWeek = 0;
    qint64 wordsLastWeek = 0;
    double timeSavedThisWeekSeconds = 0;
    // Words per day of `calendar`.
    QHash<QDate, qint64> wordsByDay;
    InsightsCalendar calendar;

    bool operator==(const DashboardStats&) const = default;

    static constexpr double typingWordsPerMinute = 40.0;
    static constexpr int speedSampleCount = 100;
    static constexpr double minimumSpeedSeconds = 10.0;

    // Samples in any order.
    static DashboardStats make(const std::vector<ActivitySample>& samples, const QDateTime& now,
        const InsightsCalendar& calendar = InsightsCalendar::current());
    // Typing the timed samples' words at 40 a minute, less their spoken seconds; never below 0.
    static double timeSaved(const std::vector<ActivitySample>& samples);
    // 0 to 4: none, under 250, under 500, under 750, more.
    static int level(qint64 words);

    // The words of the day that holds `date`, in the stored calendar.
    qint64 words(const QDateTime& date) const;
    qint64 words(const QDate& day) const { return wordsByDay.value(day, 0); }
    int activeDays() const;
};

} // namespace lumavert
