#include "core/insights/InsightsReport.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::amsterdam;
using test::dictation;
using test::local;

// Wednesday 18 March 2026, 12:00 in Amsterdam.
const QDate kToday(2026, 3, 18);
const QDateTime kNow = local(kToday, QTime(12, 0));

InsightsReport build(const InsightsInput& input, InsightsPeriod period = InsightsPeriod::week,
    const InsightsCalendar& calendar = amsterdam())
{
    return InsightsReport::build(input, period, kNow, calendar);
}

DictationUse timed(qint64 words, double seconds, const QDate& day = kToday)
{
    DictationUse use = dictation(day, words);
    use.durationSeconds = seconds;
    return use;
}

DictationUse inApp(qint64 words, const char* name, std::optional<QString> bundle = std::nullopt)
{
    DictationUse use = dictation(kToday, words);
    use.appName = QLatin1String(name);
    use.bundleID = std::move(bundle);
    return use;
}

DictationUse inLanguage(qint64 words, const char* tag)
{
    DictationUse use = dictation(kToday, words);
    use.language = QLatin1String(tag);
    return use;
}

TEST(InsightsReportTest, AnEmptyInputGivesAnEmptyReport)
{
    const InsightsReport report = build(InsightsInput::empty(), InsightsPeriod::allTime);
    EXPECT_EQ(report.since, std::nullopt);
    EXPECT_EQ(report.saved, InsightsReport::Saved {});
    EXPECT_FALSE(report.dictation || report.written || report.answers || report.meetings
        || report.transcribe || report.learned);
    EXPECT_TRUE(report.apps.empty() && report.languages.empty() && report.phrases.empty());
    ASSERT_EQ(report.heatmap.size(), 26u);
    for (size_t r = 0; r < 26; ++r) {
        ASSERT_EQ(report.heatmap[r].size(), 7u);
        for (size_t c = 0; c < 7; ++c) {
            // Monday first: Thursday to Sunday of the current week are after today.
            if (r == 25 && c > 2)
                EXPECT_EQ(report.heatmap[r][c], std::nullopt);
            else
                EXPECT_EQ(report.heatmap[r][c], 0);
        }
    }
    EXPECT_EQ(report.currentStreak, 0);
    EXPECT_EQ(report.busiestHour, std::nullopt);
    EXPECT_EQ(report.totalWords, 0);
    EXPECT_EQ(report.books, 0.0);
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(build(InsightsInput::empty()).since, local(kToday.addDays(-6), QTime(0, 0)));
    EXPECT_EQ(build(InsightsInput::empty(), InsightsPeriod::month).since,
        local(kToday.addDays(-29), QTime(0, 0)));
}

TEST(InsightsReportTest, TheWindowIsInclusiveAndTheFutureCountsNowhere)
{
    InsightsInput input;
    input.dictations = { dictation(kToday.addDays(-6), 10, QTime(0, 0)),
        dictation(kToday.addDays(-7), 20, QTime(23, 59, 59)) };
    DictationUse future = dictation(kToday, 1000);
    future.startedAt = kNow.addSecs(1);
    input.dictations.push_back(future);
    const InsightsReport report = build(input);
    ASSERT_TRUE(report.dictation);
    EXPECT_EQ(report.dictation->words, 10);
    EXPECT_EQ(report.dictation->count, 1);
    // The earlier one still counts for the totals and the heatmap; the future one nowhere.
    EXPECT_EQ(report.totalWords, 30);
    EXPECT_EQ(report.heatmap[25][2], 0);
    EXPECT_EQ(report.longestStreak, 2);
    const InsightsReport allTime = build(input, InsightsPeriod::allTime);
    EXPECT_EQ(allTime.since, local(kToday.addDays(-7), QTime(23, 59, 59)));
    EXPECT_EQ(allTime.dictation->words, 30);
}

TEST(InsightsReportTest, TimeGivenBack)
{
    const struct
    {
        DictationUse use;
        double saved;
    } dictations[] = { { timed(40, 20), 40 }, { dictation(kToday, 40), 0 }, { timed(40, 90), 0 } };
    for (const auto& c : dictations) {
        InsightsInput input;
        input.dictations = { c.use };
        EXPECT_DOUBLE_EQ(build(input).saved.dictation, c.saved);
    }

    InsightsInput agent;
    agent.agent = { { kNow, AgentActivity::Kind::write, 100 } };
    InsightsReport report = build(agent);
    EXPECT_EQ(report.written, (InsightsReport::Written { 1, 100, 0 }));
    EXPECT_DOUBLE_EQ(report.saved.written, 150);

    InsightsInput tools;
    tools.writingTools = { { kNow, QStringLiteral("proofread"), 20 } };
    report = build(tools);
    EXPECT_EQ(report.written, (InsightsReport::Written { 0, 0, 1 }));
    EXPECT_DOUBLE_EQ(report.saved.edits, 30);

    InsightsInput voice;
    voice.voiceEdits = { kNow };
    report = build(voice);
    EXPECT_EQ(report.written, (InsightsReport::Written { 0, 0, 1 }));
    EXPECT_DOUBLE_EQ(report.saved.edits, 0);
    EXPECT_FALSE(report.isEmpty());

    InsightsInput failed;
    failed.agent = { { kNow, AgentActivity::Kind::failed, 50 } };
    report = build(failed);
    EXPECT_FALSE(report.written || report.answers);
    EXPECT_TRUE(report.isEmpty());
}

TEST(InsightsReportTest, AnswersMeetingsAndTranscriptions)
{
    InsightsInput input;
    input.meetingAnswers = { kNow };
    input.agent = { { kNow, AgentActivity::Kind::answerScreen, 0 },
        { kNow, AgentActivity::Kind::answerNotes, 0 } };
    EXPECT_EQ(build(input).answers, (InsightsReport::Answers { 3, 1, 0, 2 }));

    InsightsInput voice;
    voice.meetings = { { kNow, Meeting::Kind::voiceMessage, 60, 0, 0, 2, 1 } };
    InsightsReport report = build(voice);
    EXPECT_EQ(report.transcribe, (InsightsReport::Transcribe { 1, 60, 2, 1, 1 }));
    EXPECT_EQ(report.notesSeconds, 0);
    EXPECT_FALSE(report.meetings);

    InsightsInput recording;
    recording.meetings = { { kNow, Meeting::Kind::recording, 60, 0, 0, 0, 0 } };
    report = build(recording);
    EXPECT_EQ(report.notesSeconds, 60);
    EXPECT_EQ(report.transcribe->items, 1);
    EXPECT_FALSE(report.isEmpty());

    InsightsInput meetings;
    meetings.meetings = { { kNow, Meeting::Kind::meeting, 1800, 3, 1, 0, 0 },
        { kNow.addSecs(-60), Meeting::Kind::meeting, 600, 1, 0, 0, 0 } };
    report = build(meetings);
    EXPECT_EQ(report.meetings, (InsightsReport::Meetings { 2, 2400, 4, 1 }));
    EXPECT_EQ(report.notesSeconds, 2400);
    EXPECT_FALSE(report.isEmpty());
}

TEST(InsightsReportTest, DictationsOfNoWordsStillCountForLearningAndTheBusiestHour)
{
    InsightsInput input;
    for (int i = 0; i < 20; ++i) {
        DictationUse use = dictation(kToday, 0, QTime(9, 0));
        use.appliedRules = { QStringLiteral("teh \u2192 the") };
        use.isSnippet = i == 0;
        input.dictations.push_back(use);
    }
    InsightsReport report = build(input);
    EXPECT_FALSE(report.dictation);
    EXPECT_EQ(report.learned, (InsightsReport::Learned { 0, 20, 1 }));
    EXPECT_EQ(report.phrases,
        (std::vector<InsightsReport::Phrase> {
            { QStringLiteral("teh"), QStringLiteral("the"), 20 } }));
    EXPECT_EQ(report.busiestHour, 9);
    input.dictations.pop_back();
    EXPECT_EQ(build(input).busiestHour, std::nullopt);
}

TEST(InsightsReportTest, TheDictationSectionAndBooks)
{
    InsightsInput input;
    input.dictations = { inApp(3000, "Mail", QStringLiteral("org.gnome.Evolution")),
        inApp(1000, "Notes"), timed(0, 60) };
    input.dictations[0].durationSeconds = 600;
    const InsightsReport report = build(input);
    ASSERT_TRUE(report.dictation);
    EXPECT_EQ(
        *report.dictation, (InsightsReport::Dictation { 4000, 3, 2, QStringLiteral("Mail"), 273 }));
    EXPECT_DOUBLE_EQ(report.books, 0.1);
    input.dictations[0].words = 2999;
    EXPECT_DOUBLE_EQ(build(input).books, 0.0);
    input.dictations[0].words = 39'000;
    EXPECT_DOUBLE_EQ(build(input).books, 0.5);
}

TEST(InsightsReportRankingTest, Apps)
{
    std::vector<DictationUse> five;
    for (const char* name : { "A", "B", "C", "D", "E" })
        five.push_back(inApp(10, name, QStringLiteral("x")));
    EXPECT_EQ(InsightsReport::appsList(InsightsReport::rankApps(five)).size(), 5u);

    std::vector<DictationUse> eight = five;
    eight.push_back(inApp(1, "F"));
    eight.push_back(inApp(2, "G"));
    eight.push_back(inApp(3, "H"));
    const auto apps = InsightsReport::appsList(InsightsReport::rankApps(eight));
    ASSERT_EQ(apps.size(), 6u);
    EXPECT_EQ(apps[5],
        (InsightsReport::AppShare { QStringLiteral("3 more"), std::nullopt, 6, 6.0 / 56 }));

    // Equal words go by name; the first dictation of a name gives its bundle identifier.
    const auto rows = InsightsReport::rankApps({ inApp(100, "Notes", QStringLiteral("n")),
        inApp(60, "Mail"), inApp(40, "Mail", QStringLiteral("m")), dictation(kToday, 500) });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (InsightsReport::AppRow { QStringLiteral("Mail"), std::nullopt, 100 }));
    EXPECT_EQ(rows[1].name, QStringLiteral("Notes"));

    const auto zero = InsightsReport::appsList(InsightsReport::rankApps({ inApp(0, "Mail") }));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].fraction, 0.0);
}

TEST(InsightsReportRankingTest, Languages)
{
    EXPECT_TRUE(InsightsReport::languageShares({ dictation(kToday, 100) }).empty());
    std::vector<DictationUse> uses = { inLanguage(19, "en"), inLanguage(1, "nl") };
    auto shares = InsightsReport::languageShares(uses);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0],
        (InsightsReport::LanguageShare { QStringLiteral("en"), QStringLiteral("English"), 0.95 }));
    EXPECT_EQ(shares[1],
        (InsightsReport::LanguageShare { QStringLiteral("nl"), QStringLiteral("Dutch"), 0.05 }));

    uses = { inLanguage(96, "de"), inLanguage(2, "fr"), inLanguage(2, "qqq") };
    shares = InsightsReport::languageShares(uses);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].name, QStringLiteral("German"));
    EXPECT_EQ(shares[1].tag, QStringLiteral("other"));
    EXPECT_EQ(shares[1].name, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(shares[1].fraction, 0.04);
    EXPECT_EQ(InsightsReport::languageName(QStringLiteral("qqq")), QStringLiteral("qqq"));
}

TEST(InsightsReportRankingTest, Phrases)
{
    const auto withRules = [](QStringList rules) {
        DictationUse use = dictation(kToday, 1);
        use.appliedRules = std::move(rules);
        return use;
    };
    // Applied once: not a phrase; the rule without an arrow ranks second and is dropped, and the
    // list is not filled up from below.
    const std::vector<DictationUse> uses
        = { withRules({ QStringLiteral("a \u2192 b"), QStringLiteral("a \u2192 b"),
                QStringLiteral("broken"), QStringLiteral("once \u2192 one") }),
              withRules({ QStringLiteral("a \u2192 b"), QStringLiteral("broken"),
                  QStringLiteral("c \u2192 d"), QStringLiteral("c \u2192 d"),
                  QStringLiteral("e \u2192 f"), QStringLiteral("e \u2192 f"),
                  QStringLiteral("g \u2192 h"), QStringLiteral("g \u2192 h"),
                  QStringLiteral("i \u2192 j"), QStringLiteral("i \u2192 j") }) };
    const auto phrases = InsightsReport::phraseList(uses);
    ASSERT_EQ(phrases.size(), 4u);
    EXPECT_EQ(phrases[0], (InsightsReport::Phrase { QStringLiteral("a"), QStringLiteral("b"), 3 }));
    EXPECT_EQ(phrases[1].wrong, QStringLiteral("c"));
    EXPECT_EQ(phrases[3].wrong, QStringLiteral("g"));
}

TEST(InsightsReportRankingTest, TheBusiestHourWeighsWords)
{
    std::vector<DictationUse> uses = { dictation(kToday, 900, QTime(7, 10)) };
    for (int i = 0; i < 10; ++i)
        uses.push_back(dictation(kToday, 50, QTime(14, i)));
    EXPECT_EQ(InsightsReport::busiestHourOf(uses, amsterdam()), 7);
    uses.push_back(dictation(kToday, 400, QTime(14, 30)));
    EXPECT_EQ(InsightsReport::busiestHourOf(uses, amsterdam()), 7);
    EXPECT_EQ(InsightsReport::busiestHourOf({}, amsterdam()), std::nullopt);
}

TEST(InsightsReportRankingTest, HeatmapRowsFollowTheFirstWeekday)
{
    const DashboardStats stats
        = DashboardStats::make({ test::sample(kToday, 249), test::sample(kToday.addDays(-1), 250),
                                   test::sample(kToday.addDays(-7 * 25 - 2), 750) },
            kNow, amsterdam());
    const QDateTime today = local(kToday, QTime(0, 0));
    const auto monday = InsightsReport::makeHeatmap(stats, today, amsterdam(2));
    EXPECT_EQ(monday[25], (std::vector<std::optional<int>> { 0, 2, 1, {}, {}, {}, {} }));
    // The Monday 25 weeks back opens the first row.
    EXPECT_EQ(monday[0][0], 4);
    const auto sunday = InsightsReport::makeHeatmap(stats, today, amsterdam(1));
    EXPECT_EQ(sunday[25], (std::vector<std::optional<int>> { 0, 0, 2, 1, {}, {}, {} }));
    // Today on the first weekday: one cell, then six absent.
    const auto wednesday = InsightsReport::makeHeatmap(stats, today, amsterdam(4));
    EXPECT_EQ(wednesday[25], (std::vector<std::optional<int>> { 1, {}, {}, {}, {}, {}, {} }));
}

TEST(InsightsReportRankingTest, HeatmapDaysAcrossAClockChangeAreOneCellEach)
{
    // Monday 30 March 2026, after the 23-hour Sunday.
    const QDate monday(2026, 3, 30);
    const QDateTime now = local(monday, QTime(9, 0));
    const DashboardStats stats = DashboardStats::make(
        { test::sample(monday.addDays(-1), 300, std::nullopt, QTime(23, 30)),
            test::sample(monday.addDays(-2), 600, std::nullopt, QTime(0, 10)) },
        now, amsterdam());
    const auto heatmap
        = InsightsReport::makeHeatmap(stats, local(monday, QTime(0, 0)), amsterdam());
    EXPECT_EQ(heatmap[24][5], 3);
    EXPECT_EQ(heatmap[24][6], 2);
    EXPECT_EQ(heatmap[25][0], 0);
}

} // namespace
} // namespace lumavert
