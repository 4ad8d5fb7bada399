#include "core/insights/WeeklyReport.h"

#include "core/insights/WeeklyReportLedger.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/core/insights/InsightsSamples.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::berlin;
using test::sampleAt;
using test::thursday;

struct AnnounceCase
{
    const char* name;
    qint64 secondsAfterEnd;
    std::optional<QString> announced;
    bool announce;
};

class WeeklyReportAnnounceTest : public ::testing::TestWithParam<AnnounceCase>
{
};

TEST_P(WeeklyReportAnnounceTest, OnlyBetweenTheWeeksEndAndThreeDaysLaterOncePerKey)
{
    const AnnounceCase& c = GetParam();
    WeeklyReport report;
    report.key = QStringLiteral("report-2026-12-07");
    report.end = QDateTime(QDate(2026, 12, 14), QTime(0, 0), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(
        report.shouldAnnounce(report.end.addSecs(c.secondsAfterEnd), c.announced), c.announce);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeeklyReportAnnounceTest,
    ::testing::Values(AnnounceCase { "BeforeTheWeekEnds", -1, std::nullopt, false },
        AnnounceCase { "AtTheWeeksEnd", 0, std::nullopt, true },
        AnnounceCase { "JustInsideThreeDays", 259'199, std::nullopt, true },
        AnnounceCase { "AtThreeDays", 259'200, std::nullopt, false },
        AnnounceCase { "AlreadyAnnounced", 3600, QStringLiteral("report-2026-12-07"), false },
        AnnounceCase { "LastWeeksKeyAnnounced", 3600, QStringLiteral("report-2026-11-30"), true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeeklyReportTest, LastWeekIsTheCalendarWeekBeforeThisOne)
{
    const auto report = WeeklyReport::lastWeek(
        { sampleAt(QDate(2026, 12, 13), QTime(23, 30), 300) }, thursday(), berlin());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->key, QStringLiteral("report-2026-12-07"));
    EXPECT_EQ(
        report->start, QDateTime(QDate(2026, 12, 7), QTime(0, 0), QTimeZone("Europe/Berlin")));
    EXPECT_EQ(report->end, QDateTime(QDate(2026, 12, 14), QTime(0, 0), QTimeZone("Europe/Berlin")));
    EXPECT_EQ(report->report.words, 300);
}

TEST(WeeklyReportTest, AQuietWeekHasNoReport)
{
    EXPECT_FALSE(WeeklyReport::lastWeek(
        { sampleAt(QDate(2026, 12, 14), QTime(0, 30), 300) }, thursday(), berlin()));
}

TEST(WeeklyReportTest, PageEscapesItsText)
{
    WeeklyReport report = *WeeklyReport::lastWeek(
        { sampleAt(QDate(2026, 12, 9), QTime(9, 0), 30) }, thursday(), berlin());
    report.tip = QStringLiteral("<img src=\"http://example.com/x.png\">");
    const QString html = report.html();
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img")));
}

TEST(WeeklyReportLedgerTest, KeepsTheLastAnnouncedKey)
{
    InMemoryUserDefaults defaults;
    EXPECT_EQ(WeeklyReportLedger::announcedKey(defaults), std::nullopt);
    WeeklyReportLedger::markAnnounced(defaults, QStringLiteral("report-2026-12-07"));
    WeeklyReportLedger::markAnnounced(defaults, QStringLiteral("report-2026-12-14"));
    EXPECT_EQ(WeeklyReportLedger::announcedKey(defaults), QStringLiteral("report-2026-12-14"));
    EXPECT_EQ(defaults.object(QStringLiteral("weeklyReportAnnounced"))->toString(),
        QStringLiteral("report-2026-12-14"));
}

} // namespace
} // namespace lumavert
