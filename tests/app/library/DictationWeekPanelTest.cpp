#include "app/library/DictationWeekPanelModel.h"
#include "core/insights/DashboardStats.h"
#include "core/insights/StatFormat.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(15, 0), QTimeZone::utc());

DashboardStats stats(qint64 thisWeek, qint64 lastWeek = 0, double saved = 0, int wpm = 0,
    int current = 0, int longest = 0)
{
    DashboardStats s;
    s.calendar.zone = QTimeZone::utc();
    s.wordsThisWeek = thisWeek;
    s.wordsLastWeek = lastWeek;
    s.timeSavedThisWeekSeconds = saved;
    s.averageWPM = wpm;
    s.currentStreak = current;
    s.longestStreak = longest;
    return s;
}

TEST(DictationWeekPanelTest, TextsAsThePanelShowsThem)
{
    struct Case
    {
        const char* name;
        DashboardStats stats;
        bool hasWords;
        QString figure;
        QString unit;
        QString comparison;
        QString saved;
        QString speed;
        QString streak;
    };
    const Case cases[] = {
        { "none", stats(0), false, "0", "words", "in the last 7 days", "", "", " " },
        { "one", stats(1), true, "1", "word", "in the last 7 days", "", "", " " },
        { "grouped", stats(1234, 0, 0, 142), true, "1,234", "words", "in the last 7 days", "",
            "142", " " },
        { "lastWeekUnder300", stats(1000, 299), true, "1,000", "words", "in the last 7 days", "",
            "", " " },
        { "upFive", stats(315, 300), true, "315", "words", "up 5% on the week before", "", "",
            " " },
        { "underFive", stats(314, 300), true, "314", "words", "in the last 7 days", "", "", " " },
        { "upFiveHundred", stats(1800, 300), true, "1,800", "words", "up 500% on the week before",
            "", "", " " },
        { "overFiveHundred", stats(1801, 300), true, "1,801", "words", "in the last 7 days", "", "",
            " " },
        { "drop", stats(100, 900), true, "100", "words", "in the last 7 days", "", "", " " },
        { "saved29s", stats(5, 0, 29), true, "5", "words", "in the last 7 days", "", "", " " },
        { "saved30s", stats(5, 0, 30), true, "5", "words", "in the last 7 days", "1 m", "", " " },
        { "saved3900s", stats(5, 0, 3900), true, "5", "words", "in the last 7 days", "1 h 5 m", "",
            " " },
        { "saved3570s", stats(5, 0, 3570), true, "5", "words", "in the last 7 days", "1 h", "",
            " " },
        { "saved36000s", stats(5, 0, 36000), true, "5", "words", "in the last 7 days", "10 h", "",
            " " },
        { "bestOnly", stats(5, 0, 0, 0, 0, 1), true, "5", "words", "in the last 7 days", "", "",
            "Best streak 1 day" },
        { "oneOfOne", stats(5, 0, 0, 0, 1, 1), true, "5", "words", "in the last 7 days", "", "",
            "1 day in a row" },
        { "twoOfFive", stats(5, 0, 0, 0, 2, 5), true, "5", "words", "in the last 7 days", "", "",
            "2 days in a row \u00B7 best 5" },
        { "fiveOfFive", stats(5, 0, 0, 0, 5, 5), true, "5", "words", "in the last 7 days", "", "",
            "5 days in a row" },
    };
    DictationWeekPanelModel panel;
    for (const auto& c : cases) {
        panel.set(c.stats, kNow);
        EXPECT_EQ(panel.hasWords(), c.hasWords) << c.name;
        EXPECT_EQ(panel.wordsFigure(), c.figure) << c.name;
        EXPECT_EQ(panel.wordsUnit(), c.unit) << c.name;
        EXPECT_EQ(panel.comparison(), c.comparison) << c.name;
        EXPECT_EQ(panel.savedFigure(), c.saved) << c.name;
        EXPECT_EQ(panel.speedFigure(), c.speed) << c.name;
        EXPECT_EQ(panel.streak(), c.streak) << c.name;
    }
}

TEST(DictationWeekPanelTest, DaysRunFromSixDaysAgoToToday)
{
    DashboardStats s = stats(20);
    s.wordsByDay[kNow.date().addDays(-6)] = 12;
    s.wordsByDay[kNow.date()] = 8;
    s.wordsByDay[kNow.date().addDays(-7)] = 99;
    DictationWeekPanelModel panel;
    panel.set(s, kNow);
    EXPECT_EQ(panel.daysLabel(),
        QString("Days with dictation, last 7 days: yes, no, no, no, no, no, yes"));
    const QVariantList days = panel.days();
    ASSERT_EQ(days.size(), 7);
    EXPECT_TRUE(days.front().toMap().value("active").toBool());
    EXPECT_TRUE(days.back().toMap().value("active").toBool());
    EXPECT_FALSE(days[1].toMap().value("active").toBool());
    EXPECT_FALSE(days.back().toMap().value("weekday").toString().isEmpty());
}

// Under the C locale (a desktop without a language set) Qt names the days "1" to "7": the
// panel reads it as English, as the rest of the application does.
TEST(DictationWeekPanelTest, DayNamesAreLettersUnderTheCLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    DictationWeekPanelModel panel;
    panel.set(stats(20), kNow);
    QStringList names;
    for (const QVariant& day : panel.days())
        names << day.toMap().value("weekday").toString();
    QLocale::setDefault(before);
    ASSERT_EQ(names.size(), 7);
    for (const QString& name : names)
        EXPECT_TRUE(!name.isEmpty() && name.front().isLetter()) << name.toStdString();
}

TEST(DictationWeekPanelTest, FiguresAreCutIntoNumberAndUnitRuns)
{
    using Kind = StatFormat::Run::Kind;
    EXPECT_EQ(StatFormat::runs(QStringLiteral("1 h 5 m")),
        (std::vector<StatFormat::Run> { { Kind::number, "1" }, { Kind::unit, "h" },
            { Kind::number, "5" }, { Kind::unit, "m" } }));
    EXPECT_EQ(StatFormat::runs(QStringLiteral("1,234")),
        (std::vector<StatFormat::Run> { { Kind::number, "1,234" } }));
    EXPECT_EQ(StatFormat::runs(QStringLiteral("12h")),
        (std::vector<StatFormat::Run> { { Kind::number, "12" }, { Kind::unit, "h" } }));
    EXPECT_EQ(StatFormat::number(1234567), QString("1,234,567"));
    EXPECT_EQ(StatFormat::duration(36000 * 100), QString("1,000 h"));
    EXPECT_EQ(StatFormat::duration(2700), QString("45 m"));
}

TEST(DictationWeekPanelTest, StatsCountTheTwoWeeksAndTheStreaks)
{
    InsightsCalendar calendar;
    calendar.zone = QTimeZone::utc();
    std::vector<ActivitySample> samples;
    const auto at = [](int daysAgo) { return kNow.addDays(-daysAgo).addSecs(-3600); };
    for (const int day : { 0, 1, 2 })
        samples.push_back({ at(day), 100, 60 });
    samples.push_back({ at(6), 10, 0 });
    samples.push_back({ at(7), 40, 0 });
    for (const int day : { 20, 21, 22, 23, 24 })
        samples.push_back({ at(day), 1, 0 });
    const DashboardStats s = DashboardStats::make(samples, kNow, calendar);
    EXPECT_EQ(s.wordsThisWeek, 310);
    EXPECT_EQ(s.wordsLastWeek, 40);
    EXPECT_EQ(s.averageWPM, 100);
    EXPECT_EQ(s.currentStreak, 3);
    EXPECT_EQ(s.longestStreak, 5);
    // The 300 timed words typed at 40 a minute, less the 180 s spoken; untimed words give no time.
    EXPECT_DOUBLE_EQ(s.timeSavedThisWeekSeconds, 300 * 1.5 - 180);
    EXPECT_EQ(s.words(kNow), 100);
}

} // namespace
} // namespace lumavert
