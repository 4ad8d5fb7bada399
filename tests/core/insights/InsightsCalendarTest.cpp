#include "core/insights/InsightsCalendar.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::amsterdam;
using test::local;

TEST(InsightsCalendarTest, WeekdaysAreNumberedFromSunday)
{
    EXPECT_EQ(InsightsCalendar::weekdayNumber(Qt::Sunday), 1);
    EXPECT_EQ(InsightsCalendar::weekdayNumber(Qt::Monday), 2);
    EXPECT_EQ(InsightsCalendar::weekdayNumber(Qt::Friday), 6);
    EXPECT_EQ(InsightsCalendar::weekdayNumber(Qt::Saturday), 7);
}

TEST(InsightsCalendarTest, WeeksBeginOnTheCalendarsFirstWeekday)
{
    // Wednesday 11 March 2026.
    const QDate wednesday(2026, 3, 11);
    EXPECT_EQ(amsterdam(2).weekStart(wednesday), QDate(2026, 3, 9));
    EXPECT_EQ(amsterdam(1).weekStart(wednesday), QDate(2026, 3, 8));
    EXPECT_EQ(amsterdam(1).weekStart(QDate(2026, 3, 8)), QDate(2026, 3, 8));
    const auto week = amsterdam(1).weekOf(local(wednesday, QTime(12, 0)));
    ASSERT_TRUE(week);
    EXPECT_EQ(week->start, local(QDate(2026, 3, 8), QTime(0, 0)));
    EXPECT_EQ(week->end, local(QDate(2026, 3, 15), QTime(0, 0)));
}

TEST(InsightsCalendarTest, AWeekWithAClockChangeIsOneHourShort)
{
    // Amsterdam moves to summer time on Sunday 29 March 2026.
    const auto week = amsterdam(2).weekOf(local(QDate(2026, 3, 27), QTime(9, 0)));
    ASSERT_TRUE(week);
    EXPECT_EQ(week->start.secsTo(week->end), 7 * 86'400 - 3'600);
}

TEST(InsightsCalendarTest, WallClockTimesInAGapOrAnOverlap)
{
    const InsightsCalendar calendar = amsterdam();
    // 02:30 does not exist on 29 March 2026: the clock jumps from 02:00 to 03:00 (01:00 UTC).
    EXPECT_EQ(calendar.at(QDate(2026, 3, 29), QTime(2, 30)),
        QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC));
    // 02:30 occurs twice on 25 October 2026: first in summer time (00:30 UTC).
    EXPECT_EQ(calendar.at(QDate(2026, 10, 25), QTime(2, 30)),
        QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
    EXPECT_EQ(calendar.at(QDate(2026, 3, 27), QTime(15, 0)),
        QDateTime(QDate(2026, 3, 27), QTime(14, 0), Qt::UTC));
    EXPECT_FALSE(calendar.at(QDate(), QTime(15, 0)).isValid());
}

TEST(InsightsCalendarTest, ADayThatBeginsInAClockChangeBeginsWhenTheClockDoes)
{
    // São Paulo moved to summer time at midnight on 4 November 2018: that day began at 01:00.
    const InsightsCalendar saoPaulo { QTimeZone("America/Sao_Paulo"), 1 };
    const QDate day(2018, 11, 4);
    EXPECT_EQ(saoPaulo.startOf(day), QDateTime(day, QTime(3, 0), Qt::UTC));
    EXPECT_EQ(saoPaulo.day(saoPaulo.startOf(day)), day);
    EXPECT_EQ(saoPaulo.addDays(QDateTime(day, QTime(12, 0), Qt::UTC), -1),
        QDateTime(QDate(2018, 11, 3), QTime(3, 0), Qt::UTC));
    EXPECT_EQ(saoPaulo.at(day, QTime(0, 0)), QDateTime(day, QTime(3, 0), Qt::UTC));
}

TEST(InsightsCalendarTest, TheReckonerAgreesAcrossClockChangesInAnyOrder)
{
    const InsightsCalendar calendars[]
        = { amsterdam(), { QTimeZone("America/Sao_Paulo"), 1 }, { QTimeZone::utc(), 2 } };
    std::vector<QDateTime> moments;
    for (const QDateTime& around : { QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC),
             QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC),
             QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC) }) {
        for (const qint64 step : { -7200, -3601, -3600, -1, 0, 1, 3599, 3600, 7200, 86'399 })
            moments.push_back(around.addSecs(step));
    }
    moments.push_back(QDateTime(QDate(1969, 12, 31), QTime(23, 30), Qt::UTC));
    moments.push_back(QDateTime());
    for (const InsightsCalendar& calendar : calendars) {
        for (const bool backwards : { false, true }) {
            InsightsCalendar::Reckoner reckoner(calendar);
            std::vector<QDateTime> order = moments;
            if (backwards)
                std::reverse(order.begin(), order.end());
            for (const QDateTime& moment : order) {
                EXPECT_EQ(reckoner.day(moment), calendar.day(moment))
                    << moment.toString(Qt::ISODate).toStdString();
                if (moment.isValid()) {
                    EXPECT_EQ(reckoner.hour(moment), calendar.hour(moment));
                }
            }
        }
    }
}

} // namespace
} // namespace lumavert
