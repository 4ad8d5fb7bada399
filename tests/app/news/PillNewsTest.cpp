#include "app/news/PillNews.h"

#include "core/insights/Celebration.h"
#include "core/insights/WeeklyReportLedger.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/news/NewsFakes.h"
#include "tests/support/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using State = DictationPill::State;
using test::FakeMeetings;
using test::FakeNewsHost;

const QTimeZone berlinZone("Europe/Berlin");
// Tuesday 15 December 2026, 10:00 in Berlin: a day after last week's report became ready.
const QDateTime tuesday = QDateTime(QDate(2026, 12, 15), QTime(10, 0), berlinZone).toUTC();

QFuture<std::vector<ActivitySample>> readySamples(std::vector<ActivitySample> samples)
{
    return QtFuture::makeReadyFuture(std::move(samples));
}

ActivitySample sampleOn(const QDate& day, qint64 words)
{
    return { QDateTime(day, QTime(9, 0), berlinZone).toUTC(), words, 30 };
}

class PillNewsTest : public ::testing::Test
{
public:
    PillNewsTest()
        : clock(tuesday)
    {
    }

    PillNews& news()
    {
        if (!m_news) {
            PillNews::Sources sources;
            sources.hasHistory = [this] { return hasHistory; };
            sources.loadSamples = [this] {
                ++loads;
                return readySamples(samples);
            };
            sources.readyReport = [this] { return readyReport; };
            sources.celebrationsOn = [this] { return celebrationsOn; };
            sources.defaults = defaults;
            sources.calendar = InsightsCalendar { berlinZone };
            m_news = std::make_unique<PillNews>(host.host(), sources, meetings.services(), clock);
            host.follow(*m_news);
        }
        return *m_news;
    }

    WeeklyReport lastWeeksReport() const
    {
        WeeklyReport report;
        report.key = QStringLiteral("report-2026-12-07");
        report.start = QDateTime(QDate(2026, 12, 7), QTime(0, 0), berlinZone).toUTC();
        report.end = QDateTime(QDate(2026, 12, 14), QTime(0, 0), berlinZone).toUTC();
        return report;
    }

    void baseline() { CelebrationHistory::setBaselined(*defaults, true); }
    bool land() { return news().checkCelebrations(clock.now()); }
    std::vector<FakeNewsHost::Shown> celebrations() const
    {
        std::vector<FakeNewsHost::Shown> shown;
        for (const auto& s : host.shown)
            if (s.state == State::celebration)
                shown.push_back(s);
        return shown;
    }

    FakeClock clock;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeNewsHost host;
    FakeMeetings meetings;
    bool hasHistory = true;
    bool celebrationsOn = true;
    std::optional<WeeklyReport> readyReport;
    std::vector<ActivitySample> samples;
    int loads = 0;
    std::unique_ptr<PillNews> m_news;
};

TEST_F(PillNewsTest, WeeklyReportWaitsForThePillToSettleThenCountsOnceSeen)
{
    readyReport = lastWeeksReport();
    EXPECT_TRUE(news().checkCelebrations(clock.now()));
    clock.advance(609ms);
    EXPECT_TRUE(host.shown.empty());
    clock.advance(1ms);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].state, State::celebration);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("Your weekly report is ready"));
    EXPECT_EQ(host.shown[0].symbol, QStringLiteral("doc.text.image"));
    EXPECT_EQ(host.shown[0].action, PillAction::openWeeklyReport);
    EXPECT_EQ(host.dismissals, std::vector<double> { 5 });
    EXPECT_EQ(host.announcements,
        std::vector<QString> { QStringLiteral("Your weekly report is ready @10") });
    EXPECT_TRUE(host.sounds.empty());

    clock.advance(1499ms);
    EXPECT_EQ(WeeklyReportLedger::announced(*defaults), std::nullopt);
    clock.advance(1ms);
    EXPECT_EQ(WeeklyReportLedger::announced(*defaults), QStringLiteral("report-2026-12-07"));
}

TEST_F(PillNewsTest, AWeeklyReportPushedOffComesBackAndIsAnnouncedOnce)
{
    readyReport = lastWeeksReport();
    baseline();
    news().checkCelebrations(clock.now());
    clock.advance(610ms);
    // A new dictation begins within the moment.
    host.pill = State::recording;
    clock.advance(1500ms);
    EXPECT_EQ(WeeklyReportLedger::announced(*defaults), std::nullopt);

    host.pill = State::idleDot;
    news().checkCelebrations(clock.now());
    clock.advance(2110ms);
    EXPECT_EQ(celebrations().size(), 2u);
    EXPECT_EQ(WeeklyReportLedger::announced(*defaults), QStringLiteral("report-2026-12-07"));

    // Announced: the next landing goes on to milestones (none here).
    EXPECT_TRUE(land());
    clock.advance(5s);
    EXPECT_EQ(celebrations().size(), 2u);
}

TEST_F(PillNewsTest, AStaleWeeklyReportIsNotAnnounced)
{
    readyReport = lastWeeksReport();
    clock.setWallTime(readyReport->end.addSecs(WeeklyReport::announceWindowSeconds));
    baseline();
    land();
    clock.advance(5s);
    EXPECT_TRUE(celebrations().empty());
}

struct QuietCase
{
    const char* name;
    std::function<void(PillNewsTest&)> arrange;
    // Whether the check starts a task at all.
    bool starts;
};

class PillNewsQuietTest : public PillNewsTest, public ::testing::WithParamInterface<QuietCase>
{
};

TEST_P(PillNewsQuietTest, ShowsNoNews)
{
    readyReport = lastWeeksReport();
    GetParam().arrange(*this);
    EXPECT_EQ(news().checkCelebrations(clock.now()), GetParam().starts);
    clock.advance(3s);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(WeeklyReportLedger::announced(*defaults), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Moments, PillNewsQuietTest,
    ::testing::Values(QuietCase { "DuringACall",
                          [](PillNewsTest& t) { t.meetings.detector->active = true; }, false },
        QuietCase { "WithoutHistory", [](PillNewsTest& t) { t.hasHistory = false; }, false },
        QuietCase { "CelebrationsOff", [](PillNewsTest& t) { t.celebrationsOn = false; }, false },
        QuietCase { "WhileAMeetingRecords",
            [](PillNewsTest& t) {
                t.meetings.controller->currentPhase
                    = { QUuid::createUuid(), t.clock.now().addSecs(-60) };
            },
            true },
        QuietCase { "WithACallOfferUp",
            [](PillNewsTest& t) {
                t.meetings.detector->offered
                    = CallSignal::Call { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom") };
            },
            true },
        QuietCase {
            "WithANoticeWaiting", [](PillNewsTest& t) { t.host.noticeWaiting = true; }, true },
        QuietCase { "WhileTheNextDictationRuns",
            [](PillNewsTest& t) { t.host.coordinator = DictationState::transcribing(); }, true },
        QuietCase { "WhileTheLandingMessageShows",
            [](PillNewsTest& t) { t.host.pill = State::notice; }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PillNewsTest, FirstRunRecordsWhatIsReachedAndCelebratesNothing)
{
    samples = { sampleOn(QDate(2026, 12, 15), 1'500) };
    EXPECT_TRUE(news().checkCelebrations(clock.now()));
    EXPECT_TRUE(CelebrationHistory::isBaselined(*defaults));
    clock.advance(3s);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(CelebrationHistory::load(*defaults).shown.contains(QStringLiteral("words-1000")));
    EXPECT_FALSE(CelebrationHistory::load(*defaults).lastDay);

    // The same milestone is not offered later either.
    EXPECT_TRUE(news().checkCelebrations(clock.now()));
    EXPECT_EQ(loads, 2);
    clock.advance(3s);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(PillNewsTest, AMilestoneIsCelebratedOnceSeenAndOnlyOnceADay)
{
    baseline();
    samples = { sampleOn(QDate(2026, 12, 15), 1'500) };
    ASSERT_TRUE(land());
    clock.advance(610ms);
    ASSERT_EQ(celebrations().size(), 1u);
    EXPECT_TRUE(celebrations()[0].text.startsWith(QStringLiteral("1,000 words dictated")));
    EXPECT_EQ(celebrations()[0].symbol, QStringLiteral("text.word.spacing"));
    EXPECT_EQ(celebrations()[0].action, PillAction::shareAllTime);
    EXPECT_EQ(host.dismissals, std::vector<double> { 5 });
    clock.advance(1500ms);
    EXPECT_EQ(CelebrationHistory::load(*defaults).lastDay, QStringLiteral("2026-12-15"));

    // Another milestone today waits for tomorrow.
    host.pill = State::idleDot;
    samples.push_back(sampleOn(QDate(2026, 12, 14), 5'000));
    EXPECT_FALSE(news().checkCelebrations(clock.now()));

    clock.setWallTime(QDateTime(QDate(2026, 12, 16), QTime(0, 5), berlinZone).toUTC());
    ASSERT_TRUE(land());
    clock.advance(610ms);
    ASSERT_EQ(celebrations().size(), 2u);
    EXPECT_TRUE(celebrations()[1].text.startsWith(QStringLiteral("5,000 words dictated")));
}

TEST_F(PillNewsTest, AMilestonePushedOffWithinTheMomentComesBack)
{
    baseline();
    samples = { sampleOn(QDate(2026, 12, 15), 1'500) };
    land();
    clock.advance(610ms);
    ASSERT_EQ(celebrations().size(), 1u);
    host.pill = State::recording;
    clock.advance(1500ms);
    EXPECT_FALSE(CelebrationHistory::load(*defaults).lastDay);

    host.pill = State::idleDot;
    ASSERT_TRUE(land());
    clock.advance(610ms);
    ASSERT_EQ(celebrations().size(), 2u);
    EXPECT_EQ(celebrations()[1].text, celebrations()[0].text);
}

TEST_F(PillNewsTest, ANewLandingCancelsTheNewsStillWaiting)
{
    baseline();
    samples = { sampleOn(QDate(2026, 12, 15), 1'500) };
    land();
    clock.advance(300ms);
    celebrationsOn = false;
    EXPECT_FALSE(news().checkCelebrations(clock.now()));
    clock.advance(3s);
    EXPECT_TRUE(celebrations().empty());
}

TEST_F(PillNewsTest, ALateLoadShowsWithoutFurtherWait)
{
    baseline();
    samples = { sampleOn(QDate(2026, 12, 15), 1'500) };
    const QDateTime landedAt = clock.now().addSecs(-2);
    news().checkCelebrations(landedAt);
    EXPECT_EQ(celebrations().size(), 1u);
    clock.advance(1500ms);
}

struct ActionCase
{
    const char* name;
    Celebration celebration;
    // Days back from today of the one dictation.
    int daysBack;
    PillAction action;
};

class PillNewsActionTest : public PillNewsTest, public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(PillNewsActionTest, SharesWhenTheCardCanBeMadeElseOpensHome)
{
    const ActionCase& c = GetParam();
    samples = { sampleOn(QDate(2026, 12, 15).addDays(-c.daysBack), 100) };
    EXPECT_EQ(news().celebrationAction(c.celebration, samples), c.action);
}

INSTANTIATE_TEST_SUITE_P(Cases, PillNewsActionTest,
    ::testing::Values(ActionCase { "WordsShareAllTime", { Celebration::Words { 1'000, 0 } }, 400,
                          PillAction::shareAllTime },
        ActionCase {
            "StreakSharesTheWeek", { Celebration::Streak { 3 } }, 0, PillAction::shareWeek },
        // Nothing in the last seven days: no weekly card to share.
        ActionCase {
            "StreakWithoutAWeeklyCard", { Celebration::Streak { 3 } }, 7, PillAction::openHome },
        ActionCase { "ActiveDaysShareAllTime", { Celebration::ActiveDays { 10 } }, 30,
            PillAction::shareAllTime },
        ActionCase { "RecapSharesLastWeek", { WeeklyRecap {} }, 3, PillAction::shareLastWeek },
        ActionCase { "RecapWithoutLastWeek", { WeeklyRecap {} }, 0, PillAction::openHome }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PillNewsSymbolTest, EachKindHasItsSymbol)
{
    EXPECT_EQ(PillNews::symbol(Celebration::Kind::words), QStringLiteral("text.word.spacing"));
    EXPECT_EQ(PillNews::symbol(Celebration::Kind::streak), QStringLiteral("flame"));
    EXPECT_EQ(PillNews::symbol(Celebration::Kind::activeDays),
        QStringLiteral("calendar.badge.checkmark"));
    EXPECT_EQ(PillNews::symbol(Celebration::Kind::recap), QStringLiteral("chart.bar"));
}

TEST_F(PillNewsTest, LearnedWordsOfferTheirUndo)
{
    news().showLearnedWords({ QStringLiteral("Kubernetes") });
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].state, State::notice);
    EXPECT_EQ(host.shown[0].text, QStringLiteral("Added \u201CKubernetes\u201D to Words"));
    EXPECT_EQ(host.shown[0].action, PillAction::undoLearn);
    EXPECT_EQ(host.dismissals, std::vector<double> { 7 });
    EXPECT_EQ(host.learned, QStringList { QStringLiteral("Kubernetes") });

    news().showLearnedWords(
        { QStringLiteral("Anya"), QStringLiteral("Bram"), QStringLiteral("Cleo") });
    EXPECT_EQ(host.shown[1].text,
        QStringLiteral("Added \u201CAnya\u201D, \u201CBram\u201D and \u201CCleo\u201D to Words"));
}

} // namespace
} // namespace lumavert
