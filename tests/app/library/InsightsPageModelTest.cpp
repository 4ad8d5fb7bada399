#include "app/library/InsightsPageModel.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

InsightsCalendar utc()
{
    InsightsCalendar calendar;
    calendar.zone = QTimeZone::utc();
    calendar.firstWeekday = 2;
    return calendar;
}

const QDateTime now(QDate(2026, 3, 12), QTime(10, 0), QTimeZone::utc());

class InsightsPageModelTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static QVariantMap view(const InsightsReport& report)
    {
        return InsightsPageModel::viewOf(report, now, utc(), false);
    }
};

TEST_F(InsightsPageModelTest, LeadLineFollowsThePeriodAndTheStart)
{
    InsightsReport report;
    report.period = InsightsPeriod::week;
    EXPECT_EQ(InsightsPageModel::leadLine(report, utc()),
        QStringLiteral("This week, Lumavert gave you back"));
    report.period = InsightsPeriod::month;
    EXPECT_EQ(InsightsPageModel::leadLine(report, utc()),
        QStringLiteral("This month, Lumavert gave you back"));
    report.period = InsightsPeriod::allTime;
    EXPECT_EQ(InsightsPageModel::leadLine(report, utc()), QStringLiteral("Lumavert gave you back"));
    report.since = QDateTime(QDate(2025, 11, 3), QTime(8, 0), QTimeZone::utc());
    EXPECT_EQ(InsightsPageModel::leadLine(report, utc()),
        QStringLiteral("Since you started in November, Lumavert gave you back"));
}

TEST_F(InsightsPageModelTest, FooterCountsWordsAndBooks)
{
    struct Case
    {
        qint64 words;
        double books;
        const char* line;
    };
    const Case cases[] = {
        { 0, 0, "" },
        { 1, 0, "All time: 1 word dictated." },
        { 12'480, 0.2, "All time: 12,480 words dictated, about 0.2 books." },
        { 7'000, 0.09, "All time: 7,000 words dictated." },
        { 80'000, 1, "All time: 80,000 words dictated, about 1 book." },
        { 120'000, 1.5, "All time: 120,000 words dictated, about 1.5 books." },
        { 160'000, 2, "All time: 160,000 words dictated, about 2 books." },
    };
    for (const Case& c : cases) {
        InsightsReport report;
        report.totalWords = c.words;
        report.books = c.books;
        EXPECT_EQ(InsightsPageModel::footerLine(report), QString::fromUtf8(c.line)) << c.words;
    }
}

TEST_F(InsightsPageModelTest, HeroShowsTheBreakdownFromAMinuteAndDropsSmallParts)
{
    InsightsReport report;
    report.period = InsightsPeriod::week;
    report.saved = { 20, 0, 0 };
    QVariantMap v = view(report);
    EXPECT_EQ(v[QStringLiteral("amount")].toString(), QStringLiteral("Under a minute"));
    EXPECT_TRUE(v[QStringLiteral("breakdown")].toList().isEmpty());
    EXPECT_EQ(v[QStringLiteral("sentenceLead")].toString(), QStringLiteral("of typing."));

    report.saved = { 600, 29, 30 };
    report.notesSeconds = 3'600;
    v = view(report);
    const QVariantList parts = v[QStringLiteral("breakdown")].toList();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].toMap()[QStringLiteral("legend")].toString().startsWith(
        QStringLiteral("Dictation ")));
    EXPECT_TRUE(parts[1].toMap()[QStringLiteral("legend")].toString().startsWith(
        QStringLiteral("Edits & rewrites ")));
    EXPECT_DOUBLE_EQ(parts[1].toMap()[QStringLiteral("position")].toDouble(), 1.0);
    EXPECT_NEAR(parts[0].toMap()[QStringLiteral("fraction")].toDouble(), 600.0 / 659, 1e-9);
    EXPECT_EQ(
        v[QStringLiteral("sentenceLead")].toString(), QStringLiteral("of typing, and turned "));
    EXPECT_FALSE(v[QStringLiteral("sentenceFigure")].toString().isEmpty());
    EXPECT_EQ(v[QStringLiteral("sentenceTail")].toString(),
        QStringLiteral(" of calls and recordings into notes you didn't have to write."));

    // Notes under half a minute have no duration: the sentence ends at once.
    report.notesSeconds = 29;
    EXPECT_EQ(
        view(report)[QStringLiteral("sentenceLead")].toString(), QStringLiteral("of typing."));
}

TEST_F(InsightsPageModelTest, FiguresLanguagesAndAppsShowOnlyWhatTheyHave)
{
    InsightsReport report;
    report.period = InsightsPeriod::allTime;
    report.currentStreak = 1;
    report.longestStreak = 0;
    report.languages = { { QStringLiteral("en"), QStringLiteral("English"), 0.9 },
        { QStringLiteral("other"), QStringLiteral("Other"), 0.1 } };
    report.apps = { { QStringLiteral("Mail"), QStringLiteral("org.gnome.Evolution"), 400, 0.996 },
        { QStringLiteral("Notes"), std::nullopt, 2, 0.004 } };
    QVariantMap v = view(report);
    const QVariantList figures = v[QStringLiteral("figures")].toList();
    ASSERT_EQ(figures.size(), 1);
    EXPECT_EQ(figures[0].toMap()[QStringLiteral("value")].toString(), QStringLiteral("1 day"));
    EXPECT_EQ(figures[0].toMap()[QStringLiteral("label")].toString(), QStringLiteral("in a row"));
    EXPECT_FALSE(v[QStringLiteral("showLanguages")].toBool());
    const QVariantList apps = v[QStringLiteral("apps")].toList();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[1].toMap()[QStringLiteral("percent")].toString(), QStringLiteral("0%"));
    EXPECT_EQ(apps[0].toMap()[QStringLiteral("percent")].toString(), QStringLiteral("100%"));

    report.languages.insert(report.languages.begin() + 1,
        InsightsReport::LanguageShare { QStringLiteral("de"), QStringLiteral("German"), 0.2 });
    report.longestStreak = 4;
    report.busiestHour = 15;
    v = view(report);
    EXPECT_TRUE(v[QStringLiteral("showLanguages")].toBool());
    const QVariantList languages = v[QStringLiteral("languages")].toList();
    ASSERT_EQ(languages.size(), 3);
    EXPECT_EQ(
        languages[1].toMap()[QStringLiteral("legend")].toString(), QStringLiteral("German 20%"));
    EXPECT_DOUBLE_EQ(languages[1].toMap()[QStringLiteral("position")].toDouble(), 0.5);
    const QVariantList more = v[QStringLiteral("figures")].toList();
    ASSERT_EQ(more.size(), 3);
    EXPECT_EQ(more[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("4 days"));
    EXPECT_EQ(more[2].toMap()[QStringLiteral("value")].toString(), QStringLiteral("3 PM"));
}

TEST_F(InsightsPageModelTest, HeatmapKeepsMissingDaysApartFromQuietOnes)
{
    InsightsReport report;
    report.heatmap = { { 0, 1, 7, std::nullopt } };
    const QVariantList weeks = view(report)[QStringLiteral("heatmap")].toList();
    ASSERT_EQ(weeks.size(), 1);
    EXPECT_EQ(weeks[0].toList(), (QVariantList { 0, 1, 7, -1 }));
}

} // namespace
} // namespace lumavert
