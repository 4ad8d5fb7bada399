#include "core/insights/Milestones.h"

#include "tests/core/insights/InsightsSamples.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::berlin;
using test::dailyRun;
using test::sampleAt;
using test::thursday;

const QDate today(2026, 12, 17);

struct NextCase
{
    const char* name;
    std::vector<ActivitySample> samples;
    QSet<QString> shown;
    // None: nothing to celebrate.
    std::optional<Celebration::Kind> kind;
    QString newKey;
    // Keys that must be celebrated with it.
    QSet<QString> alsoKeys;
};

class MilestonesNextTest : public ::testing::TestWithParam<NextCase>
{
};

TEST_P(MilestonesNextTest, OffersTheFirstNewMilestone)
{
    const NextCase& c = GetParam();
    CelebrationHistory history;
    history.shown = c.shown;
    const auto next = Milestones::next(c.samples, history, thursday(), berlin());
    ASSERT_EQ(next.has_value(), c.kind.has_value());
    if (!next)
        return;
    EXPECT_EQ(next->celebration.kind(), *c.kind);
    EXPECT_TRUE(next->keys.contains(c.newKey)) << c.newKey.toStdString();
    EXPECT_TRUE(next->keys.contains(c.shown));
    EXPECT_TRUE(next->keys.contains(c.alsoKeys));
    // A key once celebrated is never offered again.
    CelebrationHistory after;
    after.shown = next->keys;
    const auto again = Milestones::next(c.samples, after, thursday(), berlin());
    if (again) {
        EXPECT_NE(again->celebration, next->celebration);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MilestonesNextTest,
    ::testing::Values(NextCase { "BelowEveryThreshold", { sampleAt(today, QTime(9, 0), 999) }, {},
                          std::nullopt, {}, {} },
        NextCase { "FirstThousandWords", { sampleAt(today, QTime(9, 0), 1'000) }, {},
            Celebration::Kind::words, "words-1000", {} },
        // A jump past two thresholds offers the higher one and settles the lower with it.
        NextCase { "JumpPastTwoThresholds", { sampleAt(today, QTime(9, 0), 6'000) }, {},
            Celebration::Kind::words, "words-5000", { "words-1000" } },
        NextCase { "WordsDoneThenStreak", dailyRun(today, 3, 10), {}, Celebration::Kind::streak,
            "streak-3", {} },
        NextCase { "StreakSettledThenNothing", dailyRun(today, 3, 10), { "streak-3" }, std::nullopt,
            {}, {} },
        NextCase { "ActiveDaysAcrossGaps",
            [] {
                std::vector<ActivitySample> samples;
                for (int i = 0; i < 10; ++i)
                    samples.push_back(sampleAt(today.addDays(-2 * i - 30), QTime(9, 0), 5));
                return samples;
            }(),
            {}, Celebration::Kind::activeDays, "days-10", {} },
        // Last week's dictation, nothing else reached: the weekly recap.
        NextCase { "RecapOfLastWeek", { sampleAt(QDate(2026, 12, 9), QTime(9, 0), 120) }, {},
            Celebration::Kind::recap, "recap-2026-12-07", {} },
        NextCase { "RecapAlreadyShown", { sampleAt(QDate(2026, 12, 9), QTime(9, 0), 120) },
            { "recap-2026-12-07" }, std::nullopt, {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MilestonesTest, WordsCarryTheirTimeSaved)
{
    const auto next
        = Milestones::next({ sampleAt(today, QTime(9, 0), 1'200, 100) }, {}, thursday(), berlin());
    ASSERT_TRUE(next);
    const auto& words = std::get<Celebration::Words>(next->celebration.value);
    EXPECT_EQ(words.count, 1'000);
    EXPECT_DOUBLE_EQ(words.savedSeconds, 1'200 * 1.5 - 100);
}

TEST(MilestonesTest, FutureSamplesDoNotCount)
{
    // A row stamped after now (a clock moved back) reaches nothing yet.
    const auto later = thursday().addSecs(3600);
    EXPECT_TRUE(Milestones::keys({ { later, 5'000, 10 } }, thursday(), berlin()).isEmpty());
}

TEST(MilestonesTest, KeysAreEveryMilestoneReached)
{
    std::vector<ActivitySample> samples = dailyRun(today, 7, 200);
    EXPECT_EQ(Milestones::keys(samples, thursday(), berlin()),
        (QSet<QString> { "words-1000", "streak-3", "streak-7", "recap-2026-12-07" }));
}

TEST(MilestonesTest, DayKeyFollowsTheCalendarsZone)
{
    // 23:30 UTC is already the next day in Berlin.
    const QDateTime lateUtc(QDate(2026, 12, 17), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(Milestones::dayKey(lateUtc, berlin()), QStringLiteral("2026-12-18"));
    EXPECT_EQ(Milestones::dayKey(lateUtc, InsightsCalendar { QTimeZone::utc() }),
        QStringLiteral("2026-12-17"));
}

TEST(InsightsCalendarTest, StreakCountsFromYesterdayUntilTodaysFirstDictation)
{
    const auto calendar = berlin();
    EXPECT_EQ(calendar.streak(dailyRun(today.addDays(-1), 4, 1), thursday()), 4);
    EXPECT_EQ(calendar.streak(dailyRun(today.addDays(-2), 4, 1), thursday()), 0);
    std::vector<ActivitySample> gap = dailyRun(today, 2, 1);
    gap.push_back(sampleAt(today.addDays(-3), QTime(9, 0), 1));
    EXPECT_EQ(calendar.streak(gap, thursday()), 2);
}

} // namespace
} // namespace lumavert
