#include "core/insights/InsightsCalendar.h"

#include <QLocale>

#include <algorithm>
#include <limits>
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

InsightsCalendar::Reckoner::Reckoner(const InsightsCalendar& calendar)
    : m_zone(calendar.zone)
{
}

std::optional<qint64> InsightsCalendar::Reckoner::wall(const QDateTime& moment)
{
    if (!moment.isValid())
        return std::nullopt;
    const qint64 ms = moment.toMSecsSinceEpoch();
    if (ms < m_from || ms >= m_to) {
        const QDateTime utc = moment.toUTC();
        m_offsetMs = qint64(m_zone.offsetFromUtc(utc)) * 1000;
        // The offset holds from the last change at or before the moment until the next one.
        const QTimeZone::OffsetData before = m_zone.previousTransition(utc.addMSecs(1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(utc);
        m_from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch()
                                        : std::numeric_limits<qint64>::min();
        m_to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch()
                                     : std::numeric_limits<qint64>::max();
        if (m_from > ms || m_to <= ms) {
            // A zone without transition data: this moment alone.
            m_from = ms;
            m_to = ms + 1;
        }
    }
    return ms + m_offsetMs;
}

QDate InsightsCalendar::Reckoner::day(const QDateTime& moment)
{
    const auto local = wall(moment);
    if (!local)
        return {};
    constexpr qint64 msPerDay = 86'400'000;
    const qint64 days = *local >= 0 ? *local / msPerDay : -((-*local + msPerDay - 1) / msPerDay);
    return QDate::fromJulianDay(2'440'588 + days);
}

int InsightsCalendar::Reckoner::hour(const QDateTime& moment)
{
    const auto local = wall(moment);
    if (!local)
        return 0;
    constexpr qint64 msPerDay = 86'400'000;
    const qint64 inDay = ((*local % msPerDay) + msPerDay) % msPerDay;
    return int(inDay / 3'600'000);
}

} // namespace lumavert
