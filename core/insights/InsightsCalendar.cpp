#include "core/insights/InsightsCalendar.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace lumavert {
namespace {

constexpr qint64 secondsPerDay = 86'400;

QDateTime utcSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

InsightsCalendar InsightsCalendar::current()
{
    return { QTimeZone::systemTimeZone(), weekdayNumber(QLocale::system().firstDayOfWeek()) };
}

int InsightsCalendar::weekdayNumber(Qt::DayOfWeek day)
{
    return int(day) % 7 + 1;
}

QDate InsightsCalendar::day(const QDateTime& moment) const
{
    return moment.isValid() ? moment.toTimeZone(zone).date() : QDate();
}

QDateTime InsightsCalendar::startOf(const QDate& day) const
{
    return day.isValid() ? day.startOfDay(zone).toUTC() : QDateTime();
}

QDateTime InsightsCalendar::addDays(const QDateTime& moment, int days) const
{
    const QDate date = day(moment);
    return date.isValid() ? startOf(date.addDays(days)) : QDateTime();
}

int InsightsCalendar::hour(const QDateTime& moment) const
{
    return moment.toTimeZone(zone).time().hour();
}

QDate InsightsCalendar::weekStart(const QDate& day) const
{
    if (!day.isValid())
        return {};
    return day.addDays(-((weekday(day) - firstWeekday + 7) % 7));
}

std::optional<InsightsCalendar::Interval> InsightsCalendar::weekOf(const QDateTime& moment) const
{
    const QDate first = weekStart(day(moment));
    const QDateTime start = startOf(first);
    const QDateTime end = startOf(first.addDays(7));
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return Interval { start, end };
}

// Qt answers a wall-clock time in a gap with a shifted time and one that occurs twice with
// either occurrence, so both cases are worked out from the zone's offsets.
QDateTime InsightsCalendar::at(const QDate& day, QTime time) const
{
    if (!day.isValid() || !time.isValid())
        return {};
    const qint64 wall = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    const int before = zone.offsetFromUtc(utcSeconds(wall - 2 * secondsPerDay));
    const int after = zone.offsetFromUtc(utcSeconds(wall + 2 * secondsPerDay));
    std::optional<qint64> first;
    for (const int offset : { before, after }) {
        const qint64 candidate = wall - offset;
        if (zone.offsetFromUtc(utcSeconds(candidate)) == offset)
            first = first ? std::min(*first, candidate) : candidate;
    }
    if (first)
        return utcSeconds(*first);
    // In a gap: the first instant after it is the transition that opened it.
    const QTimeZone::OffsetData transition
        = zone.nextTransition(utcSeconds(wall - std::max(before, after) - 1));
    if (transition.atUtc.isValid())
        return transition.atUtc.toUTC();
    return utcSeconds(wall - std::min(before, after));
}

} // namespace lumavert
