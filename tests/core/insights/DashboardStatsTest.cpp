#include "core/insights/DashboardStats.h"

#include "core/history/DictationRecord.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::amsterdam;
using test::local;
using test::sample;

// Wednesday 18 March 2026, 12:00 in Amsterdam.
const QDate kToday(2026, 3, 18);
const QDateTime kNow = local(kToday, QTime(12, 0));

DashboardStats stats(const std::vector<ActivitySample>& samples)
{
    return DashboardStats::make(samples, kNow, amsterdam());
}

TEST(DashboardStatsTest, NoSamplesGiveZeros)
{
    const DashboardStats s = stats({});
    EXPECT_EQ(s.totalWords, 0);
    EXPECT_EQ(s.averageWPM, 0);
    EXPECT_EQ(s.currentStreak, 0);
    EXPECT_EQ(s.longestStreak, 0);
    EXPECT_TRUE(s.wordsByDay.isEmpty());
    EXPECT_EQ(s.calendar, amsterdam());
}

TEST(DashboardStatsTest, SpeedOverTheNewestTimedSamples)
{
    const struct
    {
        std::vector<ActivitySample> samples;
        int wpm;
    } cases[] = {
        { { sample(kToday, 100, 60), sample(kToday, 50, 30) }, 100 },
        // 101.5 rounds away from zero.
        { { sample(kToday, 203, 120) }, 102 },
        { { sample(kToday, 100, 9.9) }, 0 },
        { { sample(kToday, 100, 10) }, 600 },
        // Untimed samples and durations that are not finite give no speed.
        { { sample(kToday, 100), sample(kToday, 100, 0),
              sample(kToday, 100, std::numeric_limits<double>::quiet_NaN()),
              sample(kToday, 100, std::numeric_limits<double>::infinity()) },
            0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(stats(c.samples).averageWPM, c.wpm);

    // 150 timed samples oldest first: the 50 oldest, at a different speed, are left out.
    std::vector<ActivitySample> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(sample(kToday.addDays(-149 + i), i < 50 ? 10 : 60, 60));
    EXPECT_EQ(stats(many).averageWPM, 60);
}

TEST(DashboardStatsTest, TimeSavedCountsTimedSamplesOnlyAndNeverGoesBelowZero)
{
    EXPECT_DOUBLE_EQ(DashboardStats::timeSaved({ sample(kToday, 80, 60) }), 60);
    EXPECT_DOUBLE_EQ(DashboardStats::timeSaved({ sample(kToday, 30, 60) }), 0);
    EXPECT_DOUBLE_EQ(
        DashboardStats::timeSaved({ sample(kToday, 80, 60), sample(kToday, 1000) }), 60);
    const DashboardStats s = stats({ sample(kToday, 80, 60), sample(kToday, 1000) });
    EXPECT_EQ(s.totalWords, 1080);
    EXPECT_EQ(s.totalDictations, 2);
    EXPECT_EQ(s.wordsThisWeek, 1080);
    EXPECT_DOUBLE_EQ(s.timeSavedSeconds, 60);
}

TEST(DashboardStatsTest, WeeksAreTheSevenDaysEndingTodayAndTheSevenBefore)
{
    const DashboardStats s = stats({ sample(kToday.addDays(-6), 1, std::nullopt, QTime(0, 0)),
        sample(kToday.addDays(-7), 10, std::nullopt, QTime(23, 59)),
        sample(kToday.addDays(-13), 100), sample(kToday.addDays(-14), 1000),
        sample(kToday.addDays(1), 5000) });
    EXPECT_EQ(s.wordsThisWeek, 1);
    EXPECT_EQ(s.wordsLastWeek, 110);
}

TEST(DashboardStatsTest, TheWeekCountsCalendarDaysAcrossAClockChange)
{
    // Sunday 29 March 2026 is 23 hours long in Amsterdam.
    const QDate monday(2026, 3, 30);
    const DashboardStats s
        = DashboardStats::make({ sample(monday.addDays(-6), 7, 70, QTime(0, 30)),
                                   sample(monday.addDays(-7), 3, 30, QTime(23, 30)) },
            local(monday, QTime(8, 0)), amsterdam());
    EXPECT_EQ(s.wordsThisWeek, 7);
    EXPECT_EQ(s.wordsLastWeek, 3);
    EXPECT_EQ(s.words(monday.addDays(-1)), 0);
}

TEST(DashboardStatsTest, Streaks)
{
    const struct
    {
        std::vector<int> daysAgo;
        int current;
        int longest;
    } cases[] = {
        { { 0, 1, 2 }, 3, 3 },
        { { 1, 2 }, 2, 2 },
        { { 3 }, 0, 1 },
        // Monday 9, Tuesday 10, Thursday 12, Friday 13, Saturday 14 March.
        { { 9, 8, 6, 5, 4 }, 0, 3 },
    };
    for (const auto& c : cases) {
        std::vector<ActivitySample> samples;
        for (const int d : c.daysAgo)
            samples.push_back(sample(kToday.addDays(-d), 10));
        const DashboardStats s = stats(samples);
        EXPECT_EQ(s.currentStreak, c.current);
        EXPECT_EQ(s.longestStreak, c.longest);
        EXPECT_EQ(s.activeDays(), int(c.daysAgo.size()));
    }
}

TEST(DashboardStatsTest, WordsOfADayInTheStoredCalendar)
{
    // 23:30 in Amsterdam is the next day in UTC.
    const DashboardStats s = stats({ sample(kToday.addDays(-1), 42, std::nullopt, QTime(23, 30)) });
    EXPECT_EQ(s.words(local(kToday.addDays(-1), QTime(0, 5))), 42);
    EXPECT_EQ(s.words(local(kToday.addDays(-1), QTime(23, 59))), 42);
    EXPECT_EQ(s.words(local(kToday, QTime(0, 5))), 0);
}

TEST(DashboardStatsTest, Levels)
{
    const std::pair<qint64, int> cases[] = { { -5, 0 }, { 0, 0 }, { 1, 1 }, { 249, 1 }, { 250, 2 },
        { 499, 2 }, { 500, 3 }, { 749, 3 }, { 750, 4 }, { 100'000, 4 } };
    for (const auto& [words, level] : cases)
        EXPECT_EQ(DashboardStats::level(words), level) << words;
}

TEST(ActivitySampleTest, OnlyDictationRowsWithWordsBecomeSamples)
{
    DictationRecord dictation;
    dictation.startedAt = kNow;
    dictation.cleanedTranscript = QStringLiteral("one two three");
    DictationRecord snippet = dictation;
    snippet.errorCode = QStringLiteral("snippet");
    snippet.rawTranscript = QStringLiteral("my address");
    DictationRecord edit = dictation;
    edit.errorCode = QStringLiteral("voice_edit");
    DictationRecord empty = dictation;
    empty.cleanedTranscript = QStringLiteral(" ");
    const auto samples = ActivitySample::fromRecords({ dictation, snippet, edit, empty });
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], (ActivitySample { kNow, 3, std::nullopt }));
    EXPECT_EQ(samples[1].words, 2);
}

} // namespace
} // namespace lumavert
