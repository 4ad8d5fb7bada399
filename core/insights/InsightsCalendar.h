#pragma once

#include "core/insights/ActivitySample.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <vector>

namespace lumavert {

// Days and weeks as the user's calendar has them: a day is a date in the calendar's time zone,
// a week starts on Monday.
struct InsightsCalendar
{
    QTimeZone zone = QTimeZone::systemTimeZone();

    static InsightsCalendar current() { return {}; }

    QDate day(const QDateTime& moment) const { return moment.toTimeZone(zone).date(); }
    QDateTime startOf(const QDate& day) const { return QDateTime(day, QTime(0, 0), zone).toUTC(); }
    QDate weekStart(const QDate& day) const { return day.addDays(1 - day.dayOfWeek()); }

    // The days with at least one sample at or before `now`.
    QSet<QDate> activeDays(const std::vector<ActivitySample>& samples, const QDateTime& now) const;
    // Days in a row with a sample, ending today, or yesterday when today has none yet.
    int streak(const std::vector<ActivitySample>& samples, const QDateTime& now) const;
};

} // namespace lumavert
