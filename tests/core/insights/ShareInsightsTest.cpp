#include "core/insights/ShareInsights.h"

#include "tests/core/insights/InsightsSamples.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::berlin;
using test::sampleAt;
using test::thursday;

struct RangeCase
{
    const char* name;
    ShareRange range;
    QDate day;
    QTime time;
    bool counted;
};

class ShareRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

// Now is Thursday 17 December 2026, 15:00 in Berlin; this week began Monday the 14th.
TEST_P(ShareRangeTest, CountsOnlyTheRangesDays)
{
    const RangeCase& c = GetParam();
    const auto insights
        = ShareInsights::make(c.range, { sampleAt(c.day, c.time, 100) }, thursday(), berlin());
    EXPECT_EQ(insights.dictations, c.counted ? 1 : 0);
    EXPECT_EQ(insights.canShare(), c.counted);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ShareRangeTest,
    ::testing::Values(RangeCase { "SevenDaysIncludesSixDaysBack", ShareRange::last7Days,
                          QDate(2026, 12, 11), QTime(0, 30), true },
        RangeCase { "SevenDaysExcludesTheSeventhDayBack", ShareRange::last7Days,
            QDate(2026, 12, 10), QTime(23, 30), false },
        RangeCase { "SevenDaysExcludesLaterToday", ShareRange::last7Days, QDate(2026, 12, 17),
            QTime(16, 0), false },
        RangeCase { "LastWeekStartsMondayMidnightLocal", ShareRange::lastWeek, QDate(2026, 12, 7),
            QTime(0, 10), true },
        RangeCase { "LastWeekEndsSundayNightLocal", ShareRange::lastWeek, QDate(2026, 12, 13),
            QTime(23, 50), true },
        RangeCase { "LastWeekLeavesThisWeekOut", ShareRange::lastWeek, QDate(2026, 12, 14),
            QTime(0, 10), false },
        RangeCase { "LastWeekLeavesTheWeekBeforeOut", ShareRange::lastWeek, QDate(2026, 12, 6),
            QTime(23, 50), false },
        RangeCase {
            "AllTimeReachesFarBack", ShareRange::allTime, QDate(2019, 1, 1), QTime(9, 0), true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShareInsightsTest, SumsWordsDaysAndStreakOfTheRange)
{
    const std::vector<ActivitySample> samples { sampleAt(QDate(2026, 12, 17), QTime(9, 0), 40),
        sampleAt(QDate(2026, 12, 17), QTime(11, 0), 60),
        sampleAt(QDate(2026, 12, 16), QTime(9, 0), 100),
        sampleAt(QDate(2026, 12, 14), QTime(9, 0), 100) };
    const auto week = ShareInsights::make(ShareRange::last7Days, samples, thursday(), berlin());
    EXPECT_EQ(week.words, 300);
    EXPECT_EQ(week.dictations, 4);
    EXPECT_EQ(week.activeDays, 3);
    EXPECT_EQ(week.streak, 2);
}

TEST(ShareInsightsTest, NothingDictatedCannotBeShared)
{
    EXPECT_FALSE(ShareInsights::make(ShareRange::allTime, {}, thursday(), berlin()).canShare());
}

TEST(ShareInsightsTest, SavedTimeIsNeverNegative)
{
    EXPECT_DOUBLE_EQ(ShareInsights::timeSaved(40, 0), 60);
    EXPECT_DOUBLE_EQ(ShareInsights::timeSaved(40, 20), 40);
    // Slow speech over few words saves nothing rather than costing time.
    EXPECT_DOUBLE_EQ(ShareInsights::timeSaved(5, 120), 0);
}

} // namespace
} // namespace lumavert
