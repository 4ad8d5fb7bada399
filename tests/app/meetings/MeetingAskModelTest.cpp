#include "app/meetings/MeetingAskModel.h"
#include "base/TextModel.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/MyNotes.h"
#include "core/writing/GeminiTextModel.h"
#include "core/writing/WritingToolsEngine.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/meetings/MeetingAskFakes.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace lumavert {
namespace {

using test::DelayedTextModel;
using test::FakeAnswering;

class MeetingAskModelTest : public ::testing::Test
{
protected:
    MeetingAskModelTest()
        : store(std::make_shared<MeetingStore>(dir.path()))
        , threads(std::make_shared<MeetingAskThreads>(*store))
        , answering(std::make_shared<FakeAnswering>(clock))
        , meeting(test::readyMeeting(QStringLiteral("Launch"), clock.now()))
    {
    }

    std::unique_ptr<MeetingAskModel> makeModel(const Meeting& record)
    {
        return std::make_unique<MeetingAskModel>(
            record, MeetingAskModel::Services { threads, answering, &clock });
    }
    std::unique_ptr<MeetingAskModel> makeModel() { return makeModel(meeting); }

    void answer() { clock.advance(DelayedTextModel::delay); }
    bool threadFileExists() const
    {
        return QFile::exists(store->fileURL(meeting.id, QStringLiteral("asks.json")));
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<MeetingAskThreads> threads;
    std::shared_ptr<FakeAnswering> answering;
    Meeting meeting;
};

TEST_F(MeetingAskModelTest, AnAnswerIsCleanedStoredAndReadByALaterModel)
{
    answering->reply = QStringLiteral("\n- Robin\n  * Sam\n**Friday**\n");
    auto model = makeModel();
    QSignalSpy threadChanged(model.get(), &MeetingAskModel::threadChanged);

    model->ask(QStringLiteral("  Who does what?\n"), meeting);
    EXPECT_EQ(model->pending(), QStringLiteral("Who does what?"));
    EXPECT_TRUE(model->open());
    EXPECT_TRUE(model->thread().isEmpty());

    answer();
    EXPECT_EQ(model->pending(), std::nullopt);
    EXPECT_EQ(model->error(), std::nullopt);
    ASSERT_EQ(model->thread().exchanges.size(), 1u);
    const auto stored = model->thread().exchanges.front();
    EXPECT_EQ(stored.question, QStringLiteral("Who does what?"));
    EXPECT_EQ(stored.answer, QStringLiteral("• Robin\n  • Sam\nFriday"));
    EXPECT_EQ(stored.at, clock.now());
    EXPECT_EQ(threadChanged.count(), 1);
    ASSERT_EQ(answering->prompts.size(), 1u);
    EXPECT_TRUE(answering->prompts[0].contains(QStringLiteral("Question: Who does what?")));

    model.reset();
    auto later = makeModel();
    EXPECT_EQ(later->thread().exchanges, std::vector { stored });
}

TEST_F(MeetingAskModelTest, QuestionsThatAreNotSentLeaveTheModelAsItWas)
{
    Meeting summaryOnly = meeting;
    summaryOnly.transcript.clear();
    struct Case
    {
        const char* name;
        QString question;
        const Meeting* record;
        bool opens;
        std::optional<QString> error;
    };
    const Case cases[] = {
        { "blank", QStringLiteral(" \n\t \n"), &meeting, false, std::nullopt },
        { "summary alone", QStringLiteral("What was decided?"), &summaryOnly, true,
            MeetingAskModel::nothingToAnswer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(*c.record);
        model->ask(c.question, *c.record);
        EXPECT_EQ(model->open(), c.opens);
        EXPECT_EQ(model->error(), c.error);
        EXPECT_EQ(model->pending(), std::nullopt);
        EXPECT_EQ(answering->made, 0);
    }
}

TEST_F(MeetingAskModelTest, OneOwnNoteIsEnoughToAnswerFrom)
{
    Meeting summaryOnly = meeting;
    summaryOnly.transcript.clear();
    store->saveMyNotes(MyNotes { { { QStringLiteral("Ship Friday"), 12.0 } } }, meeting.id);
    auto model = makeModel(summaryOnly);

    model->ask(QStringLiteral("When do we ship?"), summaryOnly);
    answer();

    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->thread().exchanges.size(), 1u);
    ASSERT_EQ(answering->prompts.size(), 1u);
    EXPECT_TRUE(answering->prompts[0].contains(QStringLiteral("Ship Friday")));
}

TEST_F(MeetingAskModelTest, ASecondQuestionWhileAnsweringIsDroppedAndTheFirstGoesOn)
{
    auto model = makeModel();
    model->ask(QStringLiteral("First?"), meeting);
    model->ask(QStringLiteral("Second?"), meeting);
    EXPECT_FALSE(model->submit(QStringLiteral("Third?")));
    EXPECT_EQ(model->pending(), QStringLiteral("First?"));

    answer();
    ASSERT_EQ(model->thread().exchanges.size(), 1u);
    EXPECT_EQ(model->thread().exchanges[0].question, QStringLiteral("First?"));
    EXPECT_EQ(answering->made, 1);
}

TEST_F(MeetingAskModelTest, OnlyTheLastFourExchangesGoIntoThePrompt)
{
    MeetingAskThread six;
    for (int i = 1; i <= 6; ++i) {
        six.exchanges.push_back({ QUuid::createUuid(), QStringLiteral("Question %1").arg(i),
            QStringLiteral("Answer %1").arg(i), clock.now() });
    }
    six.save(meeting.id, *store);
    auto model = makeModel();

    model->ask(QStringLiteral("And now?"), meeting);

    ASSERT_EQ(answering->prompts.size(), 1u);
    const QString& prompt = answering->prompts[0];
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prompt.contains(QStringLiteral("Q: Question %1\n").arg(i)), i >= 3);
    }
}

TEST_F(MeetingAskModelTest, StopAndClearWhileWaitingDropTheLateReply)
{
    struct Case
    {
        const char* name;
        bool clears;
    };
    for (const Case c : { Case { "stop", false }, Case { "clear", true } }) {
        SCOPED_TRACE(c.name);
        MeetingAskThread one;
        one.exchanges.push_back({ QUuid::createUuid(), QStringLiteral("Earlier?"),
            QStringLiteral("Yes."), clock.now() });
        one.save(meeting.id, *store);
        auto model = makeModel();
        model->ask(QStringLiteral("Who owns the deck?"), meeting);

        c.clears ? model->clear() : model->stop();
        EXPECT_EQ(model->pending(), std::nullopt);
        answer();

        EXPECT_EQ(model->error(), std::nullopt);
        EXPECT_EQ(model->thread().exchanges.size(), c.clears ? 0u : 1u);
        EXPECT_EQ(threadFileExists(), !c.clears);
        EXPECT_TRUE(model->open());
    }
}

// A stopped run that ends after a newer question was taken must leave that question alone.
TEST_F(MeetingAskModelTest, AStoppedRunChangesNothingOfTheNextQuestion)
{
    struct Case
    {
        const char* name;
        TextModel::Result staleReply;
    };
    const Case cases[] = {
        { "late reply", QStringLiteral("Stale answer.") },
        { "late missing key", tl::unexpected(WritingToolsError(WritingToolsError::Case::noKey)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingAskThread().save(meeting.id, *store);
        auto model = makeModel();
        // The first run's request ignores the cancellation, as one already answered would.
        answering->honoursCancel = false;
        answering->reply = c.staleReply;
        model->ask(QStringLiteral("First?"), meeting);
        model->stop();
        clock.advance(DelayedTextModel::delay / 2);
        answering->reply = QStringLiteral("Fresh answer.");
        model->ask(QStringLiteral("Second?"), meeting);

        clock.advance(DelayedTextModel::delay / 2);
        EXPECT_EQ(model->pending(), QStringLiteral("Second?"));
        EXPECT_EQ(model->error(), std::nullopt);
        EXPECT_TRUE(model->thread().isEmpty());

        clock.advance(DelayedTextModel::delay / 2);
        EXPECT_EQ(model->pending(), std::nullopt);
        ASSERT_EQ(model->thread().exchanges.size(), 1u);
        EXPECT_EQ(model->thread().exchanges[0].answer, QStringLiteral("Fresh answer."));
    }
}

TEST_F(MeetingAskModelTest, FailuresShowTheirSentenceAndLeaveTheThread)
{
    struct Case
    {
        const char* name;
        WritingToolsError::Case failure;
        QString sentence;
    };
    const Case cases[] = {
        { "no key", WritingToolsError::Case::noKey, MeetingAskModel::noKey },
        { "offline", WritingToolsError::Case::offline, MeetingAskModel::failed },
        { "rejected key", WritingToolsError::Case::rejectedKey, MeetingAskModel::failed },
        { "empty", WritingToolsError::Case::empty, MeetingAskModel::failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answering->reply = tl::unexpected(WritingToolsError(c.failure));
        auto model = makeModel();
        model->ask(QStringLiteral("What was decided?"), meeting);
        answer();
        EXPECT_EQ(model->error(), c.sentence);
        EXPECT_EQ(model->pending(), std::nullopt);
        EXPECT_TRUE(model->thread().isEmpty());
        EXPECT_FALSE(threadFileExists());

        // The next accepted question clears the sentence.
        answering->reply = QStringLiteral("Friday.");
        model->ask(QStringLiteral("Again?"), meeting);
        EXPECT_EQ(model->error(), std::nullopt);
        answer();
        model->clear();
    }
}

// The meetings page and the notepad asking about one meeting keep one thread between them.
TEST_F(MeetingAskModelTest, TwoModelsOfOneMeetingShareItsThread)
{
    auto page = makeModel();
    auto notepad = makeModel();
    QSignalSpy notepadSaw(notepad.get(), &MeetingAskModel::threadChanged);

    page->ask(QStringLiteral("From the page?"), meeting);
    answer();
    EXPECT_EQ(notepadSaw.count(), 1);
    EXPECT_EQ(notepad->thread(), page->thread());

    notepad->ask(QStringLiteral("From the notepad?"), meeting);
    answer();
    page.reset();
    notepad.reset();

    const auto stored = MeetingAskThread::load(meeting.id, *store);
    ASSERT_EQ(stored.exchanges.size(), 2u);
    EXPECT_EQ(stored.exchanges[0].question, QStringLiteral("From the page?"));
    EXPECT_EQ(stored.exchanges[1].question, QStringLiteral("From the notepad?"));
    // The prompt of the second question knew the first.
    ASSERT_EQ(answering->prompts.size(), 2u);
    EXPECT_TRUE(answering->prompts[1].contains(QStringLiteral("Q: From the page?")));
}

TEST_F(MeetingAskModelTest, ExchangesShowTheAnswerWithoutCitationsAndAtMostSixTimes)
{
    answering->reply = QStringLiteral(
        "Ship Friday [00:10] [00:20, 00:30] [00:40; 1:02:03] [01:00] [02:00] [03:00] [00:10].");
    auto model = makeModel();
    model->ask(QStringLiteral("When?"), meeting);
    answer();

    const QVariantList shown = model->exchanges();
    ASSERT_EQ(shown.size(), 1);
    const QVariantMap exchange = shown[0].toMap();
    EXPECT_EQ(exchange[QStringLiteral("answer")].toString(), QStringLiteral("Ship Friday."));
    const QVariantList times = exchange[QStringLiteral("times")].toList();
    ASSERT_EQ(times.size(), MeetingAskModel::shownTimes);
    EXPECT_EQ(times[4].toMap()[QStringLiteral("seconds")].toDouble(), 3723.0);
    EXPECT_EQ(times[4].toMap()[QStringLiteral("label")].toString(), QStringLiteral("1:02:03"));
    EXPECT_EQ(times[5].toMap()[QStringLiteral("seconds")].toDouble(), 60.0);
    EXPECT_EQ(times[0].toMap()[QStringLiteral("label")].toString(), QStringLiteral("00:10"));
}

TEST_F(MeetingAskModelTest, TheWordingFollowsTheKindOfRecord)
{
    struct Case
    {
        std::optional<QString> kindRaw;
        QString subject;
        QString firstHint;
        QStringList suggestions;
    };
    const QStringList meetingSuggestions { QStringLiteral("What did we decide?"),
        QStringLiteral("What do I need to do next?"), QStringLiteral("What's still open?") };
    const QStringList otherSuggestions { QStringLiteral("What was decided?"),
        QStringLiteral("The main points in three lines") };
    const Case cases[] = {
        { std::nullopt, QStringLiteral("Ask about this meeting"),
            QStringLiteral("Ask about this meeting…"), meetingSuggestions },
        { QStringLiteral("podcast"), QStringLiteral("Ask about this meeting"),
            QStringLiteral("Ask about this meeting…"), meetingSuggestions },
        { QStringLiteral("recording"), QStringLiteral("Ask about this recording"),
            QStringLiteral("Ask about this recording…"), otherSuggestions },
        { QStringLiteral("voiceMessage"), QStringLiteral("Ask about this voice message"),
            QStringLiteral("Ask about this voice message…"), otherSuggestions },
        { QStringLiteral("transcript"), QStringLiteral("Ask about this transcript"),
            QStringLiteral("Ask about this transcript…"), otherSuggestions },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindRaw.value_or(QStringLiteral("none")).toStdString());
        Meeting record = meeting;
        record.kindRaw = c.kindRaw;
        auto model = makeModel(record);
        EXPECT_EQ(model->subjectLabel(), c.subject);
        EXPECT_EQ(model->hints().value(0), c.firstHint);
        EXPECT_EQ(model->hints().size(), c.suggestions.size() == 3 ? 4 : 3);
        EXPECT_EQ(model->suggestions(), c.suggestions);
    }
}

TEST_F(MeetingAskModelTest, HintsTurnEveryFourSecondsOnlyWhileShownAndNotHeld)
{
    struct Case
    {
        const char* name;
        std::optional<QString> kindRaw;
        bool shown;
        bool held;
        std::vector<int> hintAfterEachTurn;
        // Whether anything waits to wake: a bar the user can't see wakes nobody.
        int sleepers;
    };
    const Case cases[] = {
        { "meeting", std::nullopt, true, false, { 1, 2, 3, 0, 1 }, 1 },
        { "recording", QStringLiteral("recording"), true, false, { 1, 2, 0, 1, 2 }, 1 },
        { "held", std::nullopt, true, true, { 0, 0, 0, 0, 0 }, 0 },
        { "not shown", std::nullopt, false, false, { 0, 0, 0, 0, 0 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meeting record = meeting;
        record.kindRaw = c.kindRaw;
        auto model = makeModel(record);
        model->setHintsHeld(c.held);
        model->setHintsShown(c.shown);
        EXPECT_EQ(clock.pendingSleepers(), c.sleepers);
        for (std::size_t turn = 0; turn < c.hintAfterEachTurn.size(); ++turn) {
            clock.advance(MeetingAskModel::hintTurn - 1ms);
            EXPECT_EQ(model->hint(), turn == 0 ? 0 : c.hintAfterEachTurn[turn - 1]);
            clock.advance(1ms);
            EXPECT_EQ(model->hint(), c.hintAfterEachTurn[turn]) << "turn " << turn;
        }
        model->setHintsShown(false);
        clock.advance(MeetingAskModel::hintTurn * 2);
        EXPECT_EQ(model->hint(), c.hintAfterEachTurn.back());
        EXPECT_EQ(clock.pendingSleepers(), 0);
    }
}

// Held (the field focused, the window behind another or minimized) and let go: the turning stops
// and comes back from where it was.
TEST_F(MeetingAskModelTest, HeldHintsWakeNothingAndTurnOnOnceLetGo)
{
    auto model = makeModel(meeting);
    model->setHintsShown(true);
    clock.advance(MeetingAskModel::hintTurn);
    EXPECT_EQ(model->hint(), 1);
    model->setHintsHeld(true);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(MeetingAskModel::hintTurn * 3);
    EXPECT_EQ(model->hint(), 1);
    model->setHintsHeld(false);
    EXPECT_EQ(clock.pendingSleepers(), 1);
    clock.advance(MeetingAskModel::hintTurn);
    EXPECT_EQ(model->hint(), 2);
    model->setHintsShown(false);
}

// Every question gets a text model of its own on the writing tools' model, without a thinking
// level, at the endpoint the settings hold when it is asked.
TEST(MeetingAskAnsweringTest, TheGeminiModelIsMadeAnewOnTheSettingsEndpoint)
{
    test::freshDefaults();
    SettingsStore().setEndpointOverride(QStringLiteral("http://127.0.0.1:9/"));
    const auto answering = MeetingAskAnswering::gemini();
    const auto first = std::dynamic_pointer_cast<GeminiTextModel>(answering->make());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modelName(), WritingToolsEngine::defaultModel);
    EXPECT_EQ(first->thinking(), std::nullopt);
    EXPECT_EQ(first->endpoint(), SettingsStore().geminiConfig().endpoint);

    SettingsStore().setEndpointOverride(QStringLiteral("http://127.0.0.1:10/"));
    const auto second = std::dynamic_pointer_cast<GeminiTextModel>(answering->make());
    ASSERT_TRUE(second);
    EXPECT_NE(second->client(), first->client());
    EXPECT_EQ(second->endpoint(), SettingsStore().geminiConfig().endpoint);
    EXPECT_NE(second->endpoint(), first->endpoint());
}

} // namespace
} // namespace lumavert
