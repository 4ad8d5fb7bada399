#include "core/insights/WeeklyReport.h"

#include "core/insights/WeeklyReportLedger.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::amsterdam;
using test::local;

// Friday 6 March 2026, 15:00 in Amsterdam.
const QDateTime kEnd = local(QDate(2026, 3, 6), QTime(15, 0));

QString golden(const char* name)
{
    const QString path
        = QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/core/insights/golden/") + QLatin1String(name);
    QFile file(path);
    if (qEnvironmentVariableIsSet("LUMAVERT_WRITE_GOLDEN"))
        return {};
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Writes the page when asked to, so that a changed page is looked at once and kept.
void expectPage(const QString& page, const char* name)
{
    if (qEnvironmentVariableIsSet("LUMAVERT_WRITE_GOLDEN")) {
        QFile file(QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/core/insights/golden/")
            + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page.toUtf8());
        return;
    }
    EXPECT_EQ(page, golden(name));
}

WeeklyReport weekOf(const InsightsInput& input, const QDateTime& end = kEnd)
{
    return WeeklyReport::make(input, end, amsterdam());
}

// A full week: dictations in two apps and one without a bundle identifier, the agent's writing
// and answers, a meeting, a voice message, learned words and one writing-tools use.
InsightsInput fullWeek()
{
    InsightsInput input;
    const auto use
        = [](int day, qint64 words, double seconds, const char* app, const char* bundle) {
              DictationUse u = test::dictation(QDate(2026, 3, day), words);
              u.durationSeconds = seconds;
              u.appName = QString::fromUtf8(app);
              if (bundle)
                  u.bundleID = QLatin1String(bundle);
              return u;
          };
    input.dictations = { use(5, 700, 300, "Mail & Co", "org.gnome.Evolution"),
        use(4, 300, 120, "<img src=http://127.0.0.1:9/x>", nullptr),
        use(3, 204, 60, "Notes \"daily\"", "org.gnome.Notes"),
        use(2, 100, 30, "Fourth", "org.example.Fourth") };
    const QDateTime wednesday = local(QDate(2026, 3, 4), QTime(11, 0));
    input.agent = { { wednesday, AgentActivity::Kind::write, 150 },
        { wednesday, AgentActivity::Kind::reply, 62 },
        { wednesday, AgentActivity::Kind::answerScreen, 0 },
        { wednesday, AgentActivity::Kind::answerWeb, 0 },
        { wednesday, AgentActivity::Kind::answerScreen, 0 } };
    input.voiceEdits = { wednesday };
    input.meetings = { { wednesday, Meeting::Kind::meeting, 3900, 3, 1, 0, 0 },
        { wednesday, Meeting::Kind::voiceMessage, 200, 0, 0, 0, 0 } };
    input.meetingAnswers = { wednesday };
    input.learnedWords = { wednesday, wednesday };
    input.writingTools = { { wednesday, QStringLiteral("proofread"), 40 } };
    return input;
}

TEST(WeeklyReportTest, Boundaries)
{
    const struct
    {
        QDate day;
        QTime time;
        QDate friday;
    } cases[] = {
        { QDate(2026, 3, 6), QTime(14, 59), QDate(2026, 2, 27) },
        { QDate(2026, 3, 6), QTime(15, 0), QDate(2026, 3, 6) },
        { QDate(2026, 3, 12), QTime(9, 0), QDate(2026, 3, 6) },
        { QDate(2026, 3, 7), QTime(10, 0), QDate(2026, 3, 6) },
        // Across the clock change of Sunday 29 March: 15:00 is still 15:00 on the wall.
        { QDate(2026, 4, 2), QTime(9, 0), QDate(2026, 3, 27) },
        { QDate(2026, 4, 3), QTime(16, 0), QDate(2026, 4, 3) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeeklyReport::boundary(local(c.day, c.time), amsterdam()),
            local(c.friday, QTime(15, 0)))
            << c.day.toString(Qt::ISODate).toStdString();
    // Weeks do not depend on the first weekday.
    EXPECT_EQ(WeeklyReport::boundary(local(QDate(2026, 3, 12), QTime(9, 0)), amsterdam(1)), kEnd);
}

TEST(WeeklyReportTest, KeyStartAndWindow)
{
    InsightsInput input;
    input.dictations = { test::dictation(QDate(2026, 2, 28), 10, QTime(0, 0)),
        test::dictation(QDate(2026, 2, 27), 1000, QTime(23, 59)),
        test::dictation(QDate(2026, 3, 6), 100, QTime(15, 1)) };
    const WeeklyReport week = weekOf(input);
    EXPECT_EQ(week.key, QStringLiteral("report-2026-03-06"));
    EXPECT_EQ(week.start, local(QDate(2026, 2, 28), QTime(0, 0)));
    EXPECT_EQ(week.end, kEnd);
    EXPECT_EQ(week.report.dictation->words, 10);
    EXPECT_TRUE(week.html(std::nullopt)
                    .contains(QString::fromUtf8("<div class=\"kick\">Feb 28 \u2013 Mar 6</div>")));

    // São Paulo's day of 4 November 2018 began at 01:00, when the clock moved.
    const InsightsCalendar saoPaulo { QTimeZone("America/Sao_Paulo"), 1 };
    const WeeklyReport spring = WeeklyReport::make({},
        QDateTime(QDate(2018, 11, 10), QTime(15, 0), QTimeZone("America/Sao_Paulo")).toUTC(),
        saoPaulo);
    EXPECT_EQ(spring.start, QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC));
    EXPECT_EQ(spring.key, QStringLiteral("report-2018-11-10"));
}

TEST(WeeklyReportTest, TipsInOrder)
{
    const QStringList tips = WeeklyReport::tips();
    InsightsInput input;
    EXPECT_EQ(weekOf(input).tip, tips.at(0));
    const QDateTime inWeek = local(QDate(2026, 3, 4), QTime(9, 0));
    input.meetingAnswers = { inWeek };
    EXPECT_EQ(weekOf(input).tip, tips.at(1));
    input.meetings = { { inWeek, Meeting::Kind::meeting, 60, 0, 0, 0, 0 } };
    EXPECT_EQ(weekOf(input).tip, tips.at(2));
    input.meetings.push_back({ inWeek, Meeting::Kind::transcript, 60, 0, 0, 0, 0 });
    EXPECT_EQ(weekOf(input).tip, tips.at(3));
    input.writingTools = { { kEnd.addDays(-7), QStringLiteral("proofread"), 5 } };
    EXPECT_EQ(weekOf(input).tip, tips.at(3));
    input.writingTools.push_back({ kEnd, QStringLiteral("proofread"), 5 });
    const WeeklyReport all = weekOf(input);
    EXPECT_EQ(all.tip, std::nullopt);
    EXPECT_FALSE(all.html(std::nullopt).contains(QStringLiteral("class=\"tip\"")));
    EXPECT_EQ(
        tips.at(0), QStringLiteral("Hold Right Ctrl + Shift and ask about what's on your screen."));
    EXPECT_EQ(WeeklyReport::tips(HotkeyKey::rightOption).at(0).left(5), QStringLiteral("Hold "));
}

TEST(WeeklyReportTest, WorthShowing)
{
    const auto worth = [](double saved, bool meeting) {
        WeeklyReport week;
        week.report.saved.written = saved;
        if (meeting)
            week.report.meetings = InsightsReport::Meetings {};
        return week.isWorthShowing();
    };
    EXPECT_FALSE(worth(299, false));
    EXPECT_TRUE(worth(300, false));
    EXPECT_TRUE(worth(0, true));
    WeeklyReport transcribed;
    transcribed.report.transcribe = InsightsReport::Transcribe {};
    EXPECT_TRUE(transcribed.isWorthShowing());
}

TEST(WeeklyReportTest, AnnouncedOnceWithinThreeDays)
{
    const WeeklyReport week = weekOf({});
    const auto announce = [&](qint64 after, std::optional<QString> key = std::nullopt) {
        return week.shouldAnnounce(kEnd.addSecs(after), key);
    };
    EXPECT_FALSE(announce(-10));
    EXPECT_TRUE(announce(0));
    EXPECT_TRUE(announce(259'199));
    EXPECT_FALSE(announce(259'200));
    EXPECT_FALSE(announce(60, week.key));
    EXPECT_TRUE(announce(60, QStringLiteral("report-2026-02-27")));
}

TEST(WeeklyReportTest, Greetings)
{
    const auto greeting = [](double saved, std::optional<QString> name) {
        WeeklyReport week = weekOf({});
        week.report.saved.dictation = saved;
        const QString page = week.html(name);
        const qsizetype from = page.indexOf(QStringLiteral("<h1 dir=\"auto\">")) + 15;
        return page.mid(from, page.indexOf(QStringLiteral("</h1>")) - from);
    };
    EXPECT_EQ(greeting(29, std::nullopt), QStringLiteral("Here's your week."));
    EXPECT_EQ(
        greeting(30, std::nullopt), QStringLiteral("You got back<br><em>1 m</em> this week."));
    EXPECT_EQ(greeting(3900, QStringLiteral("Ada")),
        QStringLiteral("Ada, you got back<br><em>1 h 5 m</em> this week."));
    EXPECT_EQ(greeting(0, QStringLiteral("A&B <Co>")),
        QStringLiteral("A&amp;B &lt;Co&gt;, here's your week."));
}

TEST(WeeklyReportTest, AnEmptyWeeksPage)
{
    const WeeklyReport week = weekOf({});
    const QString page = week.html(std::nullopt);
    EXPECT_TRUE(page.contains(QStringLiteral("grid-template-columns:repeat(1,1fr)")));
    EXPECT_FALSE(page.contains(QStringLiteral("<div class=\"four\">")));
    expectPage(page, "weekly-report-empty.html");
}

TEST(WeeklyReportTest, AFullWeeksPageEscapesEveryOutsideText)
{
    const WeeklyReport week = weekOf(fullWeek());
    const QString page = week.html(QStringLiteral("O'Neil"));
    expectPage(page, "weekly-report-full.html");
    // The app without a bundle identifier is left out and the fourth does not move up.
    EXPECT_FALSE(page.contains(QStringLiteral("img")));
    EXPECT_FALSE(page.contains(QStringLiteral("Fourth")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span>Mail &amp; Co</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span>Notes &quot;daily&quot;</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("O&#39;Neil, you got back")));
    // The fixed label keeps its bare ampersand.
    EXPECT_TRUE(page.contains(QStringLiteral("</b>replies & emails written</div>")));

    const QString printable = week.printableHtml(QStringLiteral("O'Neil"));
    for (const char* piece :
        { "Mail &amp; Co", "Notes &quot;daily&quot;", "O&#39;Neil, you got back",
            "It answered 4 questions: 2 about your screen, 1 from the web, 1 from your notes." })
        EXPECT_TRUE(printable.contains(QString::fromUtf8(piece))) << piece;
    EXPECT_FALSE(printable.contains(QStringLiteral("<img")));
    EXPECT_FALSE(printable.contains(QStringLiteral("<style")));
}

TEST(WeeklyReportTest, AHostileAppNameIsEscapedWherePrinted)
{
    InsightsInput input;
    DictationUse use = test::dictation(QDate(2026, 3, 5), 500);
    use.appName = QStringLiteral("<img src=http://127.0.0.1:9/x>");
    use.bundleID = QStringLiteral("x");
    input.dictations = { use };
    const WeeklyReport week = weekOf(input);
    for (const QString& page : { week.html(std::nullopt), week.printableHtml(std::nullopt) }) {
        EXPECT_FALSE(page.contains(QStringLiteral("<img")));
        EXPECT_TRUE(page.contains(QStringLiteral("&lt;img src=http://127.0.0.1:9/x&gt;")));
    }
}

TEST(WeeklyReportTest, FirstNames)
{
    EXPECT_EQ(WeeklyReport::firstName(QStringLiteral("Ada Lovelace")), QStringLiteral("Ada"));
    EXPECT_EQ(WeeklyReport::firstName(QStringLiteral("  Ada\tKing")), QStringLiteral("Ada"));
    EXPECT_EQ(WeeklyReport::firstName(QStringLiteral("  ")), std::nullopt);
}

TEST(WeeklyReportLedgerTest, OpenedAnnouncedAndReset)
{
    InMemoryUserDefaults defaults;
    EXPECT_EQ(WeeklyReportLedger::opened(defaults), std::nullopt);
    WeeklyReportLedger::markOpened(defaults, QStringLiteral("report-2026-03-06"));
    WeeklyReportLedger::markAnnounced(defaults, QStringLiteral("report-2026-02-27"));
    EXPECT_EQ(
        defaults.string(QStringLiteral("weeklyReportOpened")), QStringLiteral("report-2026-03-06"));
    EXPECT_EQ(WeeklyReportLedger::announced(defaults), QStringLiteral("report-2026-02-27"));
    WeeklyReportLedger::reset(defaults);
    EXPECT_EQ(WeeklyReportLedger::opened(defaults), std::nullopt);
    EXPECT_EQ(WeeklyReportLedger::announced(defaults), std::nullopt);
}

} // namespace
} // namespace lumavert
