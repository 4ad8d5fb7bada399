#include "core/insights/ShareInsights.h"

#include "core/insights/ProductLink.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::amsterdam;
using test::local;
using test::sample;

// Wednesday 18 March 2026 in Amsterdam.
const QDate kToday(2026, 3, 18);
const QDateTime kNow = local(kToday, QTime(12, 0));

ShareInsights build(
    const std::vector<ActivitySample>& samples, ShareRange range, int firstWeekday = 2)
{
    return ShareInsights::build(samples, range, kNow, amsterdam(firstWeekday));
}

TEST(ShareInsightsTest, NothingInTheLastSevenDays)
{
    const ShareInsights s = build({}, ShareRange::last7Days);
    EXPECT_EQ(s.words, 0);
    EXPECT_EQ(s.heroLabel, QStringLiteral("Words dictated"));
    EXPECT_EQ(s.hero, QString::fromUtf8("\u2014"));
    EXPECT_EQ(s.line, std::nullopt);
    EXPECT_EQ(s.headline, QStringLiteral("My last 7 days with Lumavert"));
    EXPECT_EQ(s.period, QString::fromUtf8("Mar 12 \u2013 18"));
    const auto& bars = std::get<ShareInsights::Bars>(s.chart);
    ASSERT_EQ(bars.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(bars[i].words, 0);
        EXPECT_EQ(bars[i].isToday, i == 6);
    }
    // Thursday 12 to Wednesday 18 March.
    EXPECT_EQ(bars[0].label, QStringLiteral("T"));
    EXPECT_EQ(bars[6].label, QStringLiteral("W"));
    EXPECT_TRUE(s.tiles.empty());
    EXPECT_FALSE(s.canShare);
    EXPECT_EQ(s.chartCaption, QStringLiteral("Words per day"));
    EXPECT_EQ(s.fileName, QStringLiteral("Lumavert last 7 days 2026-03-18.png"));
    EXPECT_EQ(s.shareText,
        QStringLiteral("Dictated 0 words in the last 7 days instead of typing")
            + ProductLink::suffix());
}

TEST(ShareInsightsTest, HeroAndLine)
{
    // 60 words at 1.5 s each, less 30 s spoken: exactly a minute.
    ShareInsights s = build({ sample(kToday, 60, 30) }, ShareRange::last7Days);
    EXPECT_EQ(s.savedSeconds, 60);
    EXPECT_EQ(s.heroLabel, QStringLiteral("Time saved"));
    EXPECT_EQ(s.hero, QStringLiteral("1 m"));
    EXPECT_EQ(s.line, QStringLiteral("60 words I didn't have to type"));
    EXPECT_EQ(s.shareText,
        QStringLiteral("Saved 1 m in the last 7 days talking instead of typing")
            + ProductLink::suffix());

    s = build(
        { sample(kToday, 60, 30.1), sample(kToday.addDays(-1), 1000) }, ShareRange::last7Days);
    EXPECT_EQ(s.heroLabel, QStringLiteral("Words dictated"));
    EXPECT_EQ(s.hero, QStringLiteral("1,060"));
    EXPECT_EQ(s.line, QStringLiteral("in 2 dictations"));
    EXPECT_EQ(
        build({ sample(kToday, 7) }, ShareRange::last7Days).line, QStringLiteral("in 1 dictation"));
}

TEST(ShareInsightsTest, CanShareFromAHundredWords)
{
    EXPECT_FALSE(build({ sample(kToday, 99) }, ShareRange::allTime).canShare);
    EXPECT_TRUE(build({ sample(kToday, 100) }, ShareRange::allTime).canShare);
}

TEST(ShareInsightsTest, AllTimeHeadlinesFollowTheWordMilestones)
{
    const std::pair<qint64, const char*> cases[] = { { 999, "My Lumavert so far" },
        { 1000, "1,000 words dictated" }, { 2'400'000, "1,000,000 words dictated" } };
    for (const auto& [words, headline] : cases)
        EXPECT_EQ(build({ sample(kToday, words) }, ShareRange::allTime).headline,
            QLatin1String(headline));
    const ShareInsights s = build(
        { sample(kToday, 10), sample(QDate(2025, 11, 2), 10), sample(kToday.addDays(-1), 10) },
        ShareRange::allTime);
    EXPECT_EQ(s.period, QStringLiteral("Since November 2025"));
    EXPECT_EQ(s.chartCaption, QStringLiteral("Last 12 weeks"));
    EXPECT_EQ(s.fileName, QStringLiteral("Lumavert all time 2026-03-18.png"));
    EXPECT_EQ(s.tiles,
        (std::vector<ShareInsights::Tile> {
            { "2 days", "longest streak", {}, {} }, { "3 days", "dictating", {}, {} } }));
    EXPECT_EQ(build({}, ShareRange::allTime).period, QString());
}

TEST(ShareInsightsTest, SpeedTile)
{
    ShareInsights s = build({ sample(kToday, 59, 60) }, ShareRange::allTime);
    ASSERT_FALSE(s.tiles.empty());
    EXPECT_EQ(s.tiles[0], (ShareInsights::Tile { "59 wpm", "recent speed", {}, {} }));
    s = build({ sample(kToday, 60, 60) }, ShareRange::allTime);
    EXPECT_EQ(s.tiles[0].accent, QString::fromUtf8("1.5\u00D7 faster"));
    EXPECT_EQ(s.tiles[0].note, QStringLiteral("vs. 40 wpm typing"));
}

TEST(ShareInsightsTest, StreaksInTheLastSevenDays)
{
    ShareInsights s
        = build({ sample(kToday, 10), sample(kToday.addDays(-1), 10) }, ShareRange::last7Days);
    EXPECT_EQ(s.headline, QStringLiteral("My last 7 days with Lumavert"));
    EXPECT_EQ(s.tiles, (std::vector<ShareInsights::Tile> { { "2 days", "in a row", {}, {} } }));
    s = build(
        { sample(kToday, 10), sample(kToday.addDays(-1), 10), sample(kToday.addDays(-2), 10) },
        ShareRange::last7Days);
    EXPECT_EQ(s.headline, QStringLiteral("3 days in a row"));
    EXPECT_TRUE(s.tiles.empty());
}

TEST(ShareInsightsTest, LastWeek)
{
    const ShareInsights s = build({ sample(QDate(2026, 3, 9), 400), sample(QDate(2026, 3, 11), 100),
                                      sample(QDate(2026, 3, 2), 100), sample(kToday, 1000) },
        ShareRange::lastWeek);
    EXPECT_EQ(s.words, 500);
    EXPECT_EQ(s.headline, QStringLiteral("My best week yet"));
    EXPECT_EQ(s.period, QString::fromUtf8("Mar 9 \u2013 15"));
    EXPECT_EQ(s.fileName, QStringLiteral("Lumavert week of 2026-03-09.png"));
    EXPECT_EQ(s.line, QStringLiteral("in 2 dictations"));
    const auto& bars = std::get<ShareInsights::Bars>(s.chart);
    ASSERT_EQ(bars.size(), 7u);
    EXPECT_EQ(bars[0], (ShareInsights::Bar { "M", 400, false }));
    EXPECT_EQ(bars[2].words, 100);
    EXPECT_EQ(bars[6].label, QStringLiteral("S"));
    EXPECT_EQ(
        s.tiles, (std::vector<ShareInsights::Tile> { { "2 of 7 days", "dictating", {}, {} } }));
    EXPECT_EQ(s.shareText,
        QStringLiteral("Dictated 500 words last week instead of typing") + ProductLink::suffix());
    EXPECT_EQ(build({ sample(QDate(2026, 3, 9), 10) }, ShareRange::lastWeek).headline,
        QStringLiteral("My week with Lumavert"));
}

TEST(ShareInsightsTest, TheHeatmapEndsWithThisWeekFromTheFirstWeekday)
{
    // Wednesday is the first weekday here: today opens the last row.
    const ShareInsights s = build(
        { sample(kToday, 800), sample(kToday.addDays(-7 * 11), 300) }, ShareRange::allTime, 4);
    const auto& rows = std::get<ShareInsights::Heatmap>(s.chart);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[11], (std::vector<std::optional<int>> { 4, {}, {}, {}, {}, {}, {} }));
    EXPECT_EQ(rows[0][0], 2);
    EXPECT_EQ(rows[0][1], 0);
}

TEST(ShareRangeTest, RawValuesAndTitles)
{
    EXPECT_EQ(rawValue(ShareRange::last7Days), QStringLiteral("last7Days"));
    EXPECT_EQ(title(ShareRange::lastWeek), QStringLiteral("Last week"));
    EXPECT_EQ(title(ShareRange::allTime), QStringLiteral("All time"));
    for (const ShareRange range : allShareRanges)
        EXPECT_EQ(shareRange(rawValue(range)), range);
    EXPECT_EQ(shareRange(QStringLiteral("lastweek")), std::nullopt);
}

} // namespace
} // namespace lumavert
