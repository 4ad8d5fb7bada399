#pragma once

#include "core/insights/ActivitySample.h"
#include "core/insights/InsightsCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <optional>
#include <vector>

namespace lumavert {

// The dashboard's figures of the dictation history.
struct DashboardStats
{
    // The seven calendar days ending today, and the seven before them.
    qint64 wordsThisWeek = 0;
    qint64 wordsLastWeek = 0;
    double timeSavedThisWeekSeconds = 0;
    // Over every timed dictation; 0 when none was timed.
    int averageWPM = 0;
    int currentStreak = 0;
    int longestStreak = 0;
    QHash<QDate, qint64> wordsByDay;
    InsightsCalendar calendar;

    // The words of the day that holds `date`.
    qint64 words(const QDateTime& date) const { return wordsByDay.value(calendar.day(date), 0); }

    static DashboardStats make(const std::vector<ActivitySample>& samples, const QDateTime& now,
        const InsightsCalendar& calendar = InsightsCalendar::current());
};

namespace WeekComparison {

// The rise on the week before in whole percent; none under 300 words last week, for a drop, a
// rise under 5 % or one over 500 %.
std::optional<int> percentChange(qint64 thisWeek, qint64 lastWeek);

} // namespace WeekComparison
} // namespace lumavert
