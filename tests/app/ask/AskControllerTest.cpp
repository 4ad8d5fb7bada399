#include "app/ask/AskController.h"
#include "tests/app/ask/FakeAskAccount.h"

#include "core/foundation/AppIdentity.h"
#include "core/history/AgentActivity.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ask/AskFakes.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Exchange = AskController::Exchange;
using Phase = AskController::Send::Phase;
using D = AgentDecision;

const Workspace::RunningApplication editor { 501, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };
const Workspace::RunningApplication browser { 502, QStringLiteral("org.mozilla.firefox"),
    QStringLiteral("Firefox") };
const Workspace::RunningApplication ownApp { 900, QStringLiteral("ai.lumavert.mac"),
    QStringLiteral("Lumavert") };

QString bodyText(const QJsonObject& body)
{
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

class AskControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = test::freshDefaults();
        workspace->add(editor);
        workspace->add(browser);
        workspace->add(ownApp);
        workspace->setFrontmost(editor.processIdentifier);
        controller = std::make_unique<AskController>(services(), &panel);
    }
    void TearDown() override
    {
        controller.reset();
        settle();
        EXPECT_EQ(clock.pendingSleepers(), 0);
    }

    AskController::Services services()
    {
        AskController::Services s;
        s.decider = decider;
        s.notes = notes;
        s.gemini = gemini;
        s.account = account;
        s.defaults = UserDefaults::standard();
        s.history = history;
        s.workspace = workspace;
        s.pasteboard = pasteboard;
        s.inserter = inserter;
        s.sender = sender;
        s.clock = &clock;
        s.ownBundleID = ownApp.bundleIdentifier;
        return s;
    }

    // Lets every fake answer and every wait end.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            clock.advance(2s);
        }
        QCoreApplication::sendPostedEvents();
    }

    const Exchange& at(int index) const { return controller->exchanges().at(size_t(index)); }

    static Exchange answered(const QString& question, const QString& answer,
        std::optional<QString> screen = std::nullopt)
    {
        Exchange e;
        e.question = question;
        AskAnswer a;
        a.text = answer;
        e.answer = a;
        e.screen = std::move(screen);
        return e;
    }

    // A session folder with its record and the agent's record, as a spoken question leaves it.
    QString sessionFolder(const QString& name)
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("recordings/") + name);
        QDir().mkpath(folder);
        SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::transcribing);
        meta.writingMode = QStringLiteral("clean");
        EXPECT_TRUE(meta.write(folder));
        AgentActivity::write(
            AgentActivity(AgentActivity::Kind::failed, QStringLiteral("spoken")), folder);
        return folder;
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    QTemporaryDir dir;
    std::shared_ptr<test::FakeDecider> decider = std::make_shared<test::FakeDecider>(clock);
    std::shared_ptr<test::FakeNotes> notes = std::make_shared<test::FakeNotes>(clock);
    std::shared_ptr<test::FakeGemini> gemini = std::make_shared<test::FakeGemini>(clock);
    std::shared_ptr<test::FakeSender> sender = std::make_shared<test::FakeSender>(clock);
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<test::FakeInserter> inserter = std::make_shared<test::FakeInserter>();
    std::shared_ptr<HistoryStore> history
        = *HistoryStore::open(QDir(dir.path()).filePath(QStringLiteral("history.sqlite")),
            QDir(dir.path()).filePath(QStringLiteral("recordings")));
    test::FakePanel panel;
    std::shared_ptr<test::FakeAskAccount> account = std::make_shared<test::FakeAskAccount>();
    std::unique_ptr<AskController> controller;
};

// Conversation and lifecycle ----------------------------------------------------------------

TEST_F(AskControllerTest, blankQuestionsAndQuestionsWhileThinkingAddNothing)
{
    controller->ask(QStringLiteral(" \n\t "));
    EXPECT_EQ(controller->exchangeCount(), 0);
    controller->ask(QStringLiteral("  What's on screen?\n"));
    ASSERT_EQ(controller->exchangeCount(), 1);
    EXPECT_EQ(at(0).question, QStringLiteral("What's on screen?"));
    EXPECT_TRUE(controller->thinking());
    EXPECT_TRUE(panel.visible);
    controller->ask(QStringLiteral("Another"));
    EXPECT_EQ(controller->exchangeCount(), 1);
    settle();
    EXPECT_FALSE(controller->thinking());
}

TEST_F(AskControllerTest, theMineScopeAnswersATypedQuestionDirectlyWithoutItsFolder)
{
    controller->setScope(AskController::Scope::mine);
    AskAnswer found;
    found.text = QStringLiteral("In your draft.");
    notes->results.push_back(std::optional(found));
    controller->ask(QStringLiteral("When is the trip?"), QStringLiteral("/tmp/session"));
    settle();
    ASSERT_EQ(controller->exchangeCount(), 1);
    EXPECT_EQ(at(0).folder, std::nullopt);
    EXPECT_EQ(at(0).answer, found);
    EXPECT_TRUE(decider->calls.empty());
    EXPECT_TRUE(gemini->bodies.empty());
    ASSERT_EQ(notes->calls.size(), 1u);
    // The user chose their notes: an empty search is answered with a sentence.
    EXPECT_TRUE(notes->calls[0].answerWhenEmpty);
    EXPECT_EQ(notes->calls[0].kinds, LocalAsk::defaultSet());
}

TEST_F(AskControllerTest, aSpokenQuestionStartsAConversationOrJoinsTheVisibleOne)
{
    controller->appendExchange(answered(QStringLiteral("old"), QStringLiteral("old answer")));
    controller->askFromVoice(QStringLiteral("first"), QStringLiteral("/s/one"));
    ASSERT_EQ(controller->exchangeCount(), 1);
    EXPECT_EQ(at(0).question, QStringLiteral("first"));
    EXPECT_EQ(controller->folder(), QStringLiteral("/s/one"));
    settle();
    ASSERT_TRUE(panel.visible);
    controller->askFromVoice(QStringLiteral("second"), QStringLiteral("/s/two"));
    EXPECT_EQ(controller->exchangeCount(), 2);
    EXPECT_EQ(controller->folder(), QStringLiteral("/s/one"));
    settle();
}

TEST_F(AskControllerTest, beginKeepsTheConversationOfTheSameAppAndClearsAnother)
{
    controller->captureTarget();
    panel.visible = true;
    controller->appendExchange(answered(QStringLiteral("q"), QStringLiteral("a")));
    controller->begin(QStringLiteral("/s/agent"));
    EXPECT_EQ(controller->exchangeCount(), 1);
    EXPECT_EQ(panel.detaches, 0);

    controller->setScope(AskController::Scope::mine);
    controller->appendExchange(answered(QStringLiteral("q"), QStringLiteral("a")));
    workspace->setFrontmost(browser.processIdentifier);
    controller->begin(QStringLiteral("/s/agent"));
    EXPECT_EQ(controller->exchangeCount(), 0);
    EXPECT_EQ(controller->scope(), AskController::Scope::web);
    EXPECT_EQ(controller->folder(), QStringLiteral("/s/agent"));
    ASSERT_TRUE(controller->target());
    EXPECT_EQ(controller->target()->bundleID, browser.bundleIdentifier);
    EXPECT_EQ(panel.detaches, 1);
}

TEST_F(AskControllerTest, onlyAnotherScopeEmptiesTheConversation)
{
    controller->appendExchange(answered(QStringLiteral("q"), QStringLiteral("a")));
    controller->setScope(AskController::Scope::web);
    EXPECT_EQ(controller->exchangeCount(), 1);
    controller->setScope(AskController::Scope::mine);
    EXPECT_EQ(controller->exchangeCount(), 0);
}

TEST_F(AskControllerTest, conversationTextHoldsTheLastThreeExchangesCut)
{
    EXPECT_EQ(controller->conversationText(0), QString());
    for (int i = 1; i <= 4; ++i)
        controller->appendExchange(
            answered(QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i)));
    controller->appendExchange(answered(QStringLiteral("long"), QString(1500, u'x')));
    Exchange message;
    message.question = QStringLiteral("tell Ann");
    message.send = AskController::Send { { QStringLiteral("Signal"), QStringLiteral("org.signal"),
                                             7, QStringLiteral("Ann"), QStringLiteral("Ann B"),
                                             std::nullopt, QStringLiteral("hi") },
        QString(600, u'y'), Phase::ready, {} };
    controller->appendExchange(message);
    EXPECT_EQ(controller->conversationText(0), QString());
    EXPECT_EQ(controller->conversationText(5),
        QStringLiteral("Q: q3\nA: a3\n\nQ: q4\nA: a4\n\nQ: long\nA: ") + QString(1200, u'x'));
    EXPECT_EQ(controller->conversationText(),
        QStringLiteral("Q: q4\nA: a4\n\nQ: long\nA: ") + QString(1200, u'x')
            + QStringLiteral("\n\nQ: tell Ann\nA: (a message for Ann B in Signal) ")
            + QString(500, u'y'));
}

TEST_F(AskControllerTest, stopMarksOnlyAnUnansweredQuestionAndRetryWaitsForTheRunningOne)
{
    controller->askFromVoice(QStringLiteral("q1"), QStringLiteral("/s"));
    settle();
    ASSERT_TRUE(at(0).answer);
    controller->stop();
    EXPECT_FALSE(at(0).stopped);

    controller->askFromVoice(QStringLiteral("q2"), QStringLiteral("/s"));
    controller->stop();
    EXPECT_TRUE(at(1).stopped);
    EXPECT_FALSE(controller->thinking());
    settle();
    EXPECT_FALSE(at(1).answer);

    controller->askFromVoice(QStringLiteral("q3"), QStringLiteral("/s"));
    controller->retry(at(1).id);
    EXPECT_TRUE(at(1).stopped);
    settle();
    controller->retry(at(1).id);
    EXPECT_FALSE(at(1).stopped);
    settle();
    EXPECT_TRUE(at(1).answer);
}

TEST_F(AskControllerTest, theTargetIsNeverThisApplication)
{
    controller->captureTarget();
    workspace->setFrontmost(ownApp.processIdentifier);
    controller->captureTarget();
    ASSERT_TRUE(controller->target());
    EXPECT_EQ(controller->target()->pid, editor.processIdentifier);
    EXPECT_EQ(controller->target()->name, editor.localizedName);
}

TEST_F(AskControllerTest, withoutAKeyOnlyTheNoticeShows)
{
    account->key = false;
    QStringList notices;
    QObject::connect(controller.get(), &AskController::noticeRequested,
        [&](const QString& text) { notices << text; });
    int voice = 0;
    QObject::connect(controller.get(), &AskController::voiceQuestionRequested, [&] { ++voice; });
    controller->appendExchange(answered(QStringLiteral("q"), QStringLiteral("a")));
    controller->openMine({ LocalAsk::Kind::draft });
    controller->startVoiceQuestion();
    EXPECT_EQ(notices,
        QStringList({ QStringLiteral("Add your Gemini key in Settings to ask about your notes"),
            QStringLiteral("Add your Gemini key to ask Lumavert.") }));
    EXPECT_EQ(controller->exchangeCount(), 1);
    EXPECT_EQ(controller->scope(), AskController::Scope::web);
    EXPECT_EQ(voice, 0);

    account->key = true;
    controller->openMine({ LocalAsk::Kind::draft });
    EXPECT_EQ(controller->scopeLabel(), QStringLiteral("your drafts"));
    EXPECT_EQ(controller->focusRequest(), 1);
    EXPECT_EQ(panel.attaches, 1);
    EXPECT_EQ(panel.keys, 1);
    controller->startVoiceQuestion();
    EXPECT_EQ(voice, 1);
}

TEST_F(AskControllerTest, scopeLabels)
{
    using K = LocalAsk::Kind;
    const std::pair<QSet<K>, QString> cases[] = {
        { { K::draft }, QStringLiteral("your drafts") },
        { { K::meeting }, QStringLiteral("your meetings") },
        { { K::transcription }, QStringLiteral("your transcriptions") },
        { { K::draft, K::meeting }, QStringLiteral("your notes, meetings and dictations") },
        { {}, QStringLiteral("your notes, meetings and dictations") },
    };
    EXPECT_EQ(controller->scopeLabel(), QStringLiteral("the web"));
    for (const auto& [kinds, label] : cases) {
        controller->openMine(kinds);
        EXPECT_EQ(controller->scopeLabel(), label);
    }
}

// A question that changes the conversation under a running answer must not leave `thinking`
// on for ever, nor a question waiting with no way to ask it again.

TEST_F(AskControllerTest, aScopeChangeOrOpenMineStopsTheRunningAnswer)
{
    for (const bool viaOpenMine : { false, true }) {
        controller->reset();
        controller->setScope(AskController::Scope::web);
        controller->askFromVoice(QStringLiteral("slow"), QStringLiteral("/s"));
        ASSERT_TRUE(controller->thinking());
        if (viaOpenMine)
            controller->openMine(LocalAsk::defaultSet());
        else
            controller->setScope(AskController::Scope::mine);
        EXPECT_FALSE(controller->thinking()) << viaOpenMine;
        settle();
        EXPECT_FALSE(controller->thinking()) << viaOpenMine;
        EXPECT_EQ(controller->exchangeCount(), 0);
        // A typed question is taken again.
        controller->ask(QStringLiteral("next"));
        EXPECT_EQ(controller->exchangeCount(), 1) << viaOpenMine;
        settle();
    }
}

TEST_F(AskControllerTest, aQuestionSupersededByVoiceOrTheAgentIsStoppedAndCanBeRetried)
{
    for (const bool byAgent : { false, true }) {
        controller->reset();
        panel.visible = true;
        controller->askFromVoice(QStringLiteral("first"), QStringLiteral("/s"));
        if (byAgent) {
            Exchange own;
            own.question = QStringLiteral("agent's");
            controller->appendExchange(own);
            controller->answer(1);
        } else {
            controller->askFromVoice(QStringLiteral("second"), QStringLiteral("/s"));
        }
        EXPECT_TRUE(at(0).stopped) << byAgent;
        settle();
        EXPECT_FALSE(at(0).answer);
        EXPECT_TRUE(at(1).answer);
        controller->retry(at(0).id);
        settle();
        EXPECT_TRUE(at(0).answer) << byAgent;
        EXPECT_FALSE(at(0).stopped);
    }
}

// Answering ---------------------------------------------------------------------------------

TEST_F(AskControllerTest, theDecisionChoosesTheRoute)
{
    const QString screen = QStringLiteral("SCREEN TEXT");
    LocalAsk::Plan plan;
    plan.terms = { QStringLiteral("trip") };
    struct Case
    {
        const char* name;
        std::optional<AgentDecision> decision;
        std::optional<QString> answer; // answered by the decision itself
        bool written;
        bool screenSent; // on the web request
        bool asksNotes;
    };
    const Case cases[] = {
        // Typed, it offers Insert as the same answer spoken does.
        { "answer here", D::answerHere(QStringLiteral("It's 4.")), QStringLiteral("It's 4."), true,
            false, false },
        { "edit", D::edit(QStringLiteral("Fixed.")), QStringLiteral("Fixed."), true, false, false },
        { "write", D::write(QStringLiteral("Dear Ann"), QStringLiteral("Ann")),
            QStringLiteral("Dear Ann"), true, false, false },
        { "replace", D::replace(QStringLiteral("New"), QStringLiteral("a"), QStringLiteral("b")),
            QStringLiteral("New"), true, false, false },
        { "send to",
            D::sendTo(QStringLiteral("Signal"), QStringLiteral("Ann"), QStringLiteral("hi")),
            QStringLiteral("hi"), true, false, false },
        { "web without the screen", D::answerWeb(false), std::nullopt, false, false, false },
        { "web with the screen", D::answerWeb(true), std::nullopt, false, true, false },
        { "mine finding nothing goes to the web", D::answerMine(plan), std::nullopt, false, false,
            true },
        { "answer", D::answer(), std::nullopt, false, true, false },
        { "fill", D::fill(), std::nullopt, false, true, false },
        { "no decision", std::nullopt, std::nullopt, false, true, false },
    };
    const QString folder = sessionFolder(QStringLiteral("20260302-093000-AAAAAAAA"));
    for (const Case& c : cases) {
        controller->reset();
        gemini->bodies.clear();
        notes->calls.clear();
        panel.visible = true;
        Exchange spoken = answered(QStringLiteral("spoken"), QStringLiteral("seen"), screen);
        spoken.folder = folder;
        controller->appendExchange(spoken);
        decider->decisions.push_back(c.decision);
        controller->ask(QStringLiteral("And this?"));
        settle();
        ASSERT_EQ(controller->exchangeCount(), 2) << c.name;
        const Exchange& asked = at(1);
        ASSERT_TRUE(asked.answer) << c.name;
        EXPECT_FALSE(controller->thinking()) << c.name;
        ASSERT_EQ(decider->calls.size(), 1u) << c.name;
        EXPECT_EQ(decider->calls[0].screen, screen) << c.name;
        EXPECT_EQ(decider->calls[0].conversation, QStringLiteral("Q: spoken\nA: seen")) << c.name;
        decider->calls.clear();
        if (c.answer) {
            EXPECT_EQ(asked.answer->text, *c.answer) << c.name;
            EXPECT_EQ(asked.answer->written, c.written) << c.name;
            EXPECT_TRUE(gemini->bodies.empty()) << c.name;
        } else {
            ASSERT_EQ(gemini->bodies.size(), 1u) << c.name;
            EXPECT_EQ(bodyText(gemini->bodies[0]).contains(screen), c.screenSent) << c.name;
            EXPECT_EQ(asked.answer->text, QStringLiteral("From the web.")) << c.name;
        }
        EXPECT_EQ(notes->calls.size(), c.asksNotes ? 1u : 0u) << c.name;
        if (c.asksNotes) {
            EXPECT_EQ(notes->calls[0].plan, plan);
            // A plan from the agent: an empty search gives nothing, not a sentence.
            EXPECT_FALSE(notes->calls[0].answerWhenEmpty);
        }
        // A typed follow-up is kept with the spoken question's session.
        const auto activity = AgentActivity::read(folder);
        ASSERT_TRUE(activity) << c.name;
        ASSERT_FALSE(activity->turns.empty()) << c.name;
        EXPECT_EQ(activity->turns.back().question, QStringLiteral("And this?")) << c.name;
        EXPECT_EQ(activity->turns.back().answer, asked.answer->text) << c.name;
    }
}

TEST_F(AskControllerTest, theAgentsExchangeIsRecordedInItsSession)
{
    const QString folder = sessionFolder(QStringLiteral("20260302-093000-BBBBBBBB"));
    QJsonObject candidate {
        { "content",
            QJsonObject { { "parts", QJsonArray { QJsonObject { { "text", "Sunny." } } } } } },
        { "groundingMetadata",
            QJsonObject { { "webSearchQueries", QJsonArray { "weather" } },
                { "groundingChunks",
                    QJsonArray { QJsonObject { { "web",
                        QJsonObject { { "uri", "https://weather.example/today" },
                            { "title", "Weather today" } } } } } } } }
    };
    gemini->replies.push_back(
        QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } }).toJson());
    controller->begin(folder);
    Exchange own;
    own.question = QStringLiteral("Weather?");
    own.folder = folder;
    controller->appendExchange(own);
    controller->answer(0);
    settle();
    const auto activity = AgentActivity::read(folder);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->kind, AgentActivity::Kind::answerWeb);
    EXPECT_EQ(activity->after, QStringLiteral("Sunny."));
    EXPECT_EQ(activity->sources, QStringList { QStringLiteral("Weather today") });
    EXPECT_TRUE(activity->turns.empty());
    // The receipt goes to the session the agent began.
    const auto meta = SessionMeta::read(folder);
    ASSERT_TRUE(meta && meta->sent);
    EXPECT_EQ(meta->sent->items.size(), 1u);
}

TEST_F(AskControllerTest, theFirstWebAnswerEverShowsTheCostNote)
{
    int raised = 0;
    QObject::connect(controller.get(), &AskController::showCostNoteChanged, [&] { ++raised; });
    controller->askFromVoice(QStringLiteral("one"), QStringLiteral("/s"));
    settle();
    EXPECT_TRUE(controller->showCostNote());
    auto later = std::make_unique<AskController>(services(), &panel);
    later->askFromVoice(QStringLiteral("two"), QStringLiteral("/s"));
    settle();
    EXPECT_FALSE(later->showCostNote());
    EXPECT_EQ(raised, 1);
}

TEST_F(AskControllerTest, searchIsPausedForADayAfterARateLimitAndTheQuestionAskedWithout)
{
    const TranscriptionError limits[]
        = { TranscriptionError::rateLimitedDaily(), TranscriptionError::rateLimitedTransient() };
    for (const TranscriptionError& limit : limits) {
        UserDefaults::standard()->remove(AskController::noSearchUntilKey);
        gemini->bodies.clear();
        gemini->replies.push_back(tl::unexpected(GeminiClient::Failure(limit)));
        gemini->replies.push_back(test::FakeGemini::answer(QStringLiteral("Without search.")));
        const QDateTime asked = clock.now();
        controller->askFromVoice(QStringLiteral("News?"), QStringLiteral("/s"));
        settle();
        ASSERT_EQ(gemini->bodies.size(), 2u);
        EXPECT_TRUE(gemini->bodies[0].contains(QStringLiteral("tools")));
        EXPECT_FALSE(gemini->bodies[1].contains(QStringLiteral("tools")));
        EXPECT_EQ(UserDefaults::standard()->date(AskController::noSearchUntilKey),
            asked.addSecs(86400 + 1));
        const Exchange& e = controller->exchanges().back();
        ASSERT_TRUE(e.answer);
        EXPECT_EQ(e.answer->text, QStringLiteral("Without search."));
        EXPECT_TRUE(e.withoutSearch);
        EXPECT_FALSE(e.error);
    }

    // While paused, the question goes without search at once; a limit then is an error.
    gemini->bodies.clear();
    gemini->replies.push_back(
        tl::unexpected(GeminiClient::Failure(TranscriptionError::rateLimitedDaily())));
    controller->askFromVoice(QStringLiteral("More?"), QStringLiteral("/s"));
    settle();
    ASSERT_EQ(gemini->bodies.size(), 1u);
    EXPECT_FALSE(gemini->bodies[0].contains(QStringLiteral("tools")));
    EXPECT_EQ(controller->exchanges().back().error,
        QStringLiteral("Your Gemini key hit its limit. Try again in a little while."));

    gemini->bodies.clear();
    controller->askFromVoice(QStringLiteral("Paused?"), QStringLiteral("/s"));
    settle();
    EXPECT_TRUE(controller->exchanges().back().withoutSearch);
}

TEST_F(AskControllerTest, failuresReadAsTheWritingToolsSentences)
{
    const std::pair<std::optional<TranscriptionError>, QString> cases[] = {
        { TranscriptionError::offline(),
            QStringLiteral("You look offline. Try again when you're connected.") },
        { TranscriptionError::auth(),
            QStringLiteral("Your Gemini key was rejected. Check it in Settings.") },
        { TranscriptionError::rateLimitedTransient(),
            QStringLiteral("Your Gemini key hit its limit. Try again in a little while.") },
        { TranscriptionError::safetyBlocked(), QStringLiteral("Gemini declined this one.") },
        { TranscriptionError::timeout(),
            QStringLiteral("Gemini isn't answering right now. Try again in a moment.") },
        { TranscriptionError::network(QStringLiteral("no_candidates")),
            QStringLiteral("Gemini isn't answering right now. Try again in a moment.") },
    };
    for (const auto& [error, sentence] : cases)
        EXPECT_EQ(AskController::errorMessage(GeminiClient::Failure(*error)), sentence);

    gemini->replies.push_back(tl::unexpected(GeminiClient::Failure(TranscriptionError::offline())));
    controller->askFromVoice(QStringLiteral("q"), QStringLiteral("/s"));
    settle();
    EXPECT_EQ(at(0).error, cases[0].second);
    EXPECT_FALSE(controller->thinking());
}

TEST_F(AskControllerTest, theReceiptIsAttachedAfterSuccessFailureAndStop)
{
    enum class End { success, failure, stop };
    for (const End end : { End::success, End::failure, End::stop }) {
        const QString folder
            = sessionFolder(QStringLiteral("20260302-0930%1-CCCCCCCC").arg(int(end)));
        if (end == End::failure)
            gemini->replies.push_back(
                tl::unexpected(GeminiClient::Failure(TranscriptionError::auth())));
        controller->askFromVoice(QStringLiteral("two words"), folder);
        if (end == End::stop)
            controller->stop();
        settle();
        const auto meta = SessionMeta::read(folder);
        ASSERT_TRUE(meta && meta->sent) << int(end);
        ASSERT_EQ(meta->sent->items.size(), 1u) << int(end);
        const SentItem& item = meta->sent->items.front();
        EXPECT_EQ(item.purpose, QStringLiteral("ask"));
        EXPECT_EQ(item.textWords, 2);
        if (end == End::stop) {
            EXPECT_TRUE(at(0).stopped);
            EXPECT_FALSE(at(0).answer || at(0).error);
        }
        controller->reset();
    }
}

TEST_F(AskControllerTest, withoutTheApplicationsStoreNoReceiptIsWrittenAndNoStoreOpened)
{
    const QString rootStore = QDir(AppIdentity::dataRoot()).filePath(HistoryStore::fileName);
    ASSERT_FALSE(QFileInfo::exists(rootStore));
    history.reset();
    controller = std::make_unique<AskController>(services(), &panel);
    const QString folder = sessionFolder(QStringLiteral("20260302-093000-DDDDDDDD"));
    controller->askFromVoice(QStringLiteral("q"), folder);
    settle();
    ASSERT_TRUE(at(0).answer);
    const auto meta = SessionMeta::read(folder);
    ASSERT_TRUE(meta);
    EXPECT_FALSE(meta->sent);
    // A second connection would migrate the file the dictation controller writes.
    EXPECT_FALSE(QFileInfo::exists(rootStore));
}

TEST_F(AskControllerTest, screenshotsAndScreenTextAreCountedAndSentOnce)
{
    Exchange own;
    own.question = QStringLiteral("What is this chart?");
    own.screen = QStringLiteral("abc");
    own.pointed = QStringLiteral("de");
    own.images = { ModelImage { QByteArray("jpeg"), QStringLiteral("image/jpeg") } };
    controller->appendExchange(own);
    gemini->replies.push_back(tl::unexpected(GeminiClient::Failure(TranscriptionError::offline())));
    controller->answer(0);
    EXPECT_TRUE(at(0).images.empty());
    settle();
    controller->retry(at(0).id);
    settle();
    ASSERT_EQ(gemini->bodies.size(), 2u);
    EXPECT_TRUE(bodyText(gemini->bodies[0]).contains(QStringLiteral("image/jpeg")));
    EXPECT_FALSE(bodyText(gemini->bodies[1]).contains(QStringLiteral("image/jpeg")));
    EXPECT_TRUE(bodyText(gemini->bodies[1]).contains(QStringLiteral("abc")));
}

// Using an answer ---------------------------------------------------------------------------

TEST_F(AskControllerTest, insertingEndsInTheTargetOrOnTheClipboardWithItsNotice)
{
    struct Case
    {
        const char* name;
        bool captured;
        bool targetQuits;
        bool staysBehind;
        InsertionOutcome outcome;
        QString notice;
        bool typed;
        bool onClipboard;
    };
    const Case cases[] = {
        { "no target", false, false, false, InsertionOutcome::inserted, QStringLiteral("Copied"),
            false, true },
        { "target quit", true, true, false, InsertionOutcome::inserted, QStringLiteral("Copied"),
            false, true },
        { "another app stays in front", true, false, true, InsertionOutcome::inserted,
            QStringLiteral("Copied"), false, true },
        { "inserted", true, false, false, InsertionOutcome::inserted, QStringLiteral("Inserted"),
            true, false },
        { "fell back", true, false, false, InsertionOutcome::fellBackToClipboard,
            QStringLiteral("Copied — press Ctrl+V to paste"), true, false },
        { "focus moved", true, false, false, InsertionOutcome::frontmostChanged,
            QStringLiteral("Copied — press Ctrl+V to paste"), true, false },
        { "password field", true, false, false, InsertionOutcome::blockedSecureField,
            QStringLiteral("Can't type here. Copied — press Ctrl+V."), true, true },
    };
    for (const Case& c : cases) {
        controller = std::make_unique<AskController>(services(), &panel);
        workspace->add(editor);
        workspace->setFrontmost(editor.processIdentifier);
        workspace->activationMovesFront = !c.staysBehind;
        if (c.captured)
            controller->captureTarget();
        if (c.targetQuits)
            workspace->remove(editor.processIdentifier);
        workspace->setFrontmost(ownApp.processIdentifier);
        controller->claimEscape(true);
        panel.visible = true;
        pasteboard->clearContents();
        inserter->calls.clear();
        inserter->outcome = c.outcome;
        QStringList notices;
        QObject::connect(controller.get(), &AskController::noticeRequested,
            [&](const QString& text) { notices << text; });
        AskAnswer answer;
        answer.text = QStringLiteral("- **Bold** point");
        controller->insertAnswer(answer);
        settle();
        EXPECT_EQ(notices, QStringList { c.notice }) << c.name;
        EXPECT_EQ(inserter->calls.size(), c.typed ? 1u : 0u) << c.name;
        if (c.typed) {
            EXPECT_EQ(inserter->calls[0].text, QStringLiteral("• Bold point")) << c.name;
            EXPECT_EQ(inserter->calls[0].context.targetPID, editor.processIdentifier);
            EXPECT_EQ(inserter->calls[0].context.targetAppBundleID, editor.bundleIdentifier);
        }
        EXPECT_EQ(pasteboard->readPlainText(),
            c.onClipboard ? std::optional(QStringLiteral("• Bold point")) : std::nullopt)
            << c.name;
        // Past the target check the panel steps aside and comes back with its Escape claim.
        EXPECT_TRUE(panel.visible) << c.name;
        EXPECT_TRUE(controller->escapeClaimed()) << c.name;
    }
    workspace->activationMovesFront = true;
}

// A terminal takes a bare Ctrl+V as a control character: the advice names its own keys.
TEST_F(AskControllerTest, anAnswerLeftOnTheClipboardForATerminalNamesItsPasteKeys)
{
    const Workspace::RunningApplication terminal { 502, QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("Terminal") };
    struct Case
    {
        InsertionOutcome outcome;
        QString notice;
    };
    const Case cases[] = {
        { InsertionOutcome::fellBackToClipboard,
            QStringLiteral("Copied — press Ctrl+Shift+V to paste") },
        { InsertionOutcome::blockedSecureField,
            QStringLiteral("Can't type here. Copied — press Ctrl+Shift+V.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        controller = std::make_unique<AskController>(services(), &panel);
        workspace->add(terminal);
        workspace->setFrontmost(terminal.processIdentifier);
        controller->captureTarget();
        workspace->setFrontmost(ownApp.processIdentifier);
        inserter->calls.clear();
        inserter->outcome = c.outcome;
        QStringList notices;
        QObject::connect(controller.get(), &AskController::noticeRequested,
            [&](const QString& text) { notices << text; });
        AskAnswer answer;
        answer.text = QStringLiteral("ls -la");
        controller->insertAnswer(answer);
        settle();
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].context.targetAppBundleID, terminal.bundleIdentifier);
        EXPECT_EQ(notices, QStringList { c.notice });
    }
}

TEST_F(AskControllerTest, anOfferedMessageMovesThroughItsPhases)
{
    const GoThereController::Prepared prepared { QStringLiteral("Signal"),
        QStringLiteral("org.signal"), 7, QStringLiteral("Ann"), QStringLiteral("Ann B"),
        std::nullopt, QStringLiteral("hi Ann") };
    controller->showPreparedMessage(prepared, QStringLiteral("tell Ann hi"), QStringLiteral("/s"));
    ASSERT_EQ(controller->exchangeCount(), 1);
    EXPECT_TRUE(panel.visible);
    EXPECT_FALSE(controller->thinking());
    const QUuid id = at(0).id;
    const auto phase = [&] { return at(0).send->phase; };
    EXPECT_EQ(phase(), Phase::ready);
    EXPECT_EQ(at(0).send->draft, QStringLiteral("hi Ann"));
    controller->toggleEditing(id);
    EXPECT_EQ(phase(), Phase::editing);
    controller->toggleEditing(id);
    EXPECT_EQ(phase(), Phase::ready);
    controller->updateDraft(id, QStringLiteral("  \n "));
    controller->sendMessage(id);
    EXPECT_EQ(phase(), Phase::ready);
    EXPECT_TRUE(sender->sent.empty());
    controller->updateDraft(id, QStringLiteral("  hello Ann \n"));
    controller->sendMessage(id);
    EXPECT_EQ(phase(), Phase::sending);
    EXPECT_EQ(at(0).send->draft, QStringLiteral("hello Ann"));
    controller->updateDraft(id, QStringLiteral("changed"));
    controller->toggleEditing(id);
    controller->cancelMessage(id);
    EXPECT_EQ(phase(), Phase::sending);
    EXPECT_EQ(at(0).send->draft, QStringLiteral("hello Ann"));
    clock.advance(test::fakeAnswerTime);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(phase(), Phase::sent);
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(sender->sent[0].text, QStringLiteral("hello Ann"));
    EXPECT_EQ(sender->sent[0].person, QStringLiteral("Ann"));
    // The only exchange: the panel closes a moment after the send.
    clock.advance(1500ms);
    EXPECT_TRUE(panel.visible);
    clock.advance(100ms);
    EXPECT_FALSE(panel.visible);
    controller->copyMessage(id);
    EXPECT_EQ(pasteboard->readPlainText(), QStringLiteral("hello Ann"));
}

TEST_F(AskControllerTest, aMessageThatWasNotSentKeepsItsDraftAndItsSentence)
{
    const GoThereController::Prepared prepared { QStringLiteral("Signal"),
        QStringLiteral("org.signal"), 7, QStringLiteral("Ann"), QStringLiteral("Ann B"),
        std::nullopt, QStringLiteral("hi") };
    const QString why
        = QStringLiteral("Ann's chat isn't open in Signal any more. Nothing was sent.");
    sender->results.push_back(why);
    controller->showPreparedMessage(prepared, QStringLiteral("tell Ann"), QStringLiteral("/s"));
    controller->appendExchange(answered(QStringLiteral("q"), QStringLiteral("a")));
    const QUuid id = at(0).id;
    controller->sendMessage(id);
    settle();
    EXPECT_EQ(at(0).send->phase, Phase::failed);
    EXPECT_EQ(at(0).send->failure, why);
    controller->sendMessage(id);
    controller->updateDraft(id, QStringLiteral("x"));
    controller->cancelMessage(id);
    EXPECT_EQ(at(0).send->phase, Phase::failed);
    EXPECT_EQ(at(0).send->draft, QStringLiteral("hi"));
    EXPECT_EQ(sender->sent.size(), 1u);

    // With another exchange a sent message leaves the panel open; a cancelled only one closes it.
    controller->reset();
    controller->showPreparedMessage(prepared, QStringLiteral("tell Ann"), QStringLiteral("/s"));
    controller->appendExchange(answered(QStringLiteral("q"), QStringLiteral("a")));
    controller->sendMessage(at(0).id);
    settle();
    EXPECT_EQ(at(0).send->phase, Phase::sent);
    EXPECT_TRUE(panel.visible);
    controller->reset();
    controller->showPreparedMessage(prepared, QStringLiteral("tell Ann"), QStringLiteral("/s"));
    controller->cancelMessage(at(0).id);
    EXPECT_EQ(at(0).send->phase, Phase::cancelled);
    EXPECT_FALSE(panel.visible);
}

TEST_F(AskControllerTest, escapeStopsARunningAnswerElseHidesThePanel)
{
    std::vector<bool> claims;
    QObject::connect(controller.get(), &AskController::escapeClaimChanged,
        [&](bool claimed) { claims.push_back(claimed); });
    controller->claimEscape(true);
    controller->claimEscape(true);
    controller->askFromVoice(QStringLiteral("q"), QStringLiteral("/s"));
    controller->escapePressed();
    EXPECT_FALSE(controller->thinking());
    EXPECT_TRUE(panel.visible);
    controller->escapePressed();
    EXPECT_FALSE(panel.visible);
    controller->claimEscape(false);
    EXPECT_EQ(claims, (std::vector<bool> { true, false }));
}

TEST_F(AskControllerTest, theListOfExchangesChangesRowByRow)
{
    AskExchangeList& list = *controller->exchangeList();
    int inserted = 0;
    int removed = 0;
    int resets = 0;
    QList<int> changedRows;
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&list, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&list, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& from, const QModelIndex&) { changedRows << from.row(); });
    const auto value
        = [&](int row, AskExchangeList::Role role) { return list.data(list.index(row), role); };

    controller->appendExchange(answered(QStringLiteral("<b>q</b>"), QStringLiteral("**a**")));
    gemini->replies.push_back(tl::unexpected(GeminiClient::Failure(TranscriptionError::offline())));
    controller->ask(QStringLiteral("second"));
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(value(0, AskExchangeList::questionRole), QStringLiteral("<b>q</b>"));
    EXPECT_EQ(value(0, AskExchangeList::answerRole), QStringLiteral("**a**"));
    EXPECT_EQ(value(0, AskExchangeList::hasAnswerRole), true);
    EXPECT_EQ(value(1, AskExchangeList::hasAnswerRole), false);
    settle();
    EXPECT_TRUE(changedRows.contains(1));
    EXPECT_FALSE(changedRows.contains(0));
    EXPECT_EQ(value(1, AskExchangeList::errorRole),
        QStringLiteral("You look offline. Try again when you're connected."));

    const GoThereController::Prepared prepared { QStringLiteral("Signal"),
        QStringLiteral("org.signal"), 7, QStringLiteral("Ann"), QStringLiteral("Ann B"),
        std::nullopt, QStringLiteral("hi") };
    controller->reset();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(list.rowCount(), 0);
    controller->showPreparedMessage(prepared, QStringLiteral("tell Ann"), QStringLiteral("/s"));
    EXPECT_EQ(value(0, AskExchangeList::messagePhaseRole), QStringLiteral("ready"));
    controller->toggleEditing(at(0).id);
    EXPECT_EQ(value(0, AskExchangeList::messagePhaseRole), QStringLiteral("editing"));
    EXPECT_EQ(value(0, AskExchangeList::messagePersonRole), QStringLiteral("Ann"));
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(list.roleNames().values().contains("messageDraft"));
}

} // namespace
} // namespace lumavert
