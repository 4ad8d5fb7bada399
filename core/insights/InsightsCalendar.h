#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace lumavert {

// Days and weeks as the user's calendar has them: a day is a date in the calendar's time zone,
// and a week begins on the calendar's first weekday (numbered from Sunday = 1).
struct InsightsCalendar
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    int firstWeekday = 2;

    // From start (included) to end (excluded).
    struct Interval
    {
        QDateTime start;
        QDateTime end;
        bool contains(const QDateTime& moment) const { return start <= moment && moment < end; }
        bool operator==(const Interval&) const = default;
    };

    bool operator==(const InsightsCalendar&) const = default;

    // The system time zone and the first weekday of the user's locale.
    static InsightsCalendar current();
    // Qt's day of the week (Monday = 1 … Sunday = 7) numbered from Sunday = 1.
    static int weekdayNumber(Qt::DayOfWeek day);

    QDate day(const QDateTime& moment) const;
    // The first instant of the day; a day that begins in a clock change begins when the clock
    // does. Invalid for an invalid day.
    QDateTime startOf(const QDate& day) const;
    QDateTime startOfDay(const QDateTime& moment) const { return startOf(day(moment)); }
    // The start of the day `days` days after the day of `moment` (before it when negative).
    QDateTime addDays(const QDateTime& moment, int days) const;
    // Sunday = 1 … Saturday = 7.
    int weekday(const QDate& day) const { return weekdayNumber(Qt::DayOfWeek(day.dayOfWeek())); }
    int weekday(const QDateTime& moment) const { return weekday(day(moment)); }
    int hour(const QDateTime& moment) const;
    // The first day of the week holding `day`.
    QDate weekStart(const QDate& day) const;
    // The calendar week holding `moment`.
    std::optional<Interval> weekOf(const QDateTime& moment) const;
    // A wall-clock time on a day: in a gap the first instant after it, when it occurs twice the
    // first occurrence. Invalid when the day is invalid.
    QDateTime at(const QDate& day, QTime time) const;

    // The days and hours of many moments, as `day` and `hour` give them: the zone's offset is
    // looked up once for each stretch between two clock changes. Not shared between threads.
    class Reckoner
    {
    public:
        explicit Reckoner(const InsightsCalendar& calendar);
        QDate day(const QDateTime& moment);
        int hour(const QDateTime& moment);

    private:
        // Milliseconds since the epoch on the local wall clock.
        std::optional<qint64> wall(const QDateTime& moment);

        QTimeZone m_zone;
        qint64 m_from = 1;
        qint64 m_to = 0;
        qint64 m_offsetMs = 0;
    };
};

} // namespace lumavert
