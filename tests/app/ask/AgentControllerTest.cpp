#include "app/ask/AgentController.h"

#include "app/ask/AskController.h"
#include "app/ask/ReferenceHighlight.h"
#include "core/agent/FormFill.h"
#include "core/agent/ScreenReminder.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ask/AgentFakes.h"
#include "tests/app/ask/AskFakes.h"
#include "tests/app/ask/FakeAskAccount.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Case = AgentOutcome::Case;
using Kind = AgentActivity::Kind;

constexpr qint32 ownPID = 900;
constexpr qint32 editorPID = 501;

const Workspace::RunningApplication editor { editorPID, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };

DictationContext editorContext(std::optional<QString> selected = std::nullopt)
{
    DictationContext context;
    context.targetAppBundleID = editor.bundleIdentifier;
    context.targetAppName = editor.localizedName;
    context.targetPID = editorPID;
    context.selectedText = std::move(selected);
    context.purpose = SessionPurpose::agent;
    return context;
}

ScreenCapture::Capture oneShot()
{
    ScreenCapture::Capture capture;
    capture.shots.push_back({ ModelImage { QByteArray("jpeg"), QStringLiteral("image/jpeg") },
        QRectF(0, 0, 1920, 1080) });
    return capture;
}

class AgentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = test::freshDefaults();
        workspace->add(editor);
        workspace->setFrontmost(editorPID);
        surroundings->shot = oneShot();
        AskController::Services ask;
        ask.decider = std::make_shared<test::FakeDecider>(clock);
        ask.notes = std::make_shared<test::FakeNotes>(clock);
        ask.gemini = std::make_shared<test::FakeGemini>(clock);
        ask.account = account;
        ask.defaults = UserDefaults::standard();
        ask.workspace = workspace;
        ask.pasteboard = std::make_shared<FakePasteboard>();
        ask.inserter = std::make_shared<test::FakeInserter>();
        ask.sender = std::make_shared<test::FakeSender>(clock);
        ask.clock = &clock;
        ask.ownPID = ownPID;
        askController = std::make_unique<AskController>(std::move(ask), panel.get());
        make();
        folder = QDir(dir.path()).filePath(QStringLiteral("session"));
        QDir().mkpath(folder);
    }

    void make()
    {
        AgentController::Services services;
        services.field = field;
        services.surroundings = surroundings;
        services.chat = chat;
        services.forms = forms;
        services.account = account;
        services.models = [this](const QString& name, const std::optional<QString>&) {
            modelNames.append(name);
            return std::static_pointer_cast<TextModel>(model);
        };
        services.clock = &clock;
        services.ownPID = ownPID;
        agent = std::make_unique<AgentController>(std::move(services));
        agent->setAsk(askController.get(), panel, panelField);
        QObject::connect(agent.get(), &AgentController::labelChanged,
            [this](const std::optional<QString>& label) { labels.append(label.value_or("∅")); });
        QObject::connect(agent.get(), &AgentController::formStopped,
            [this](const QString& text) { stopped.append(text); });
    }

    void TearDown() override
    {
        agent.reset();
        askController.reset();
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 8; ++i) {
            // The reads run on the thread pool; a slow machine must not outrun the spin.
            QThreadPool::globalInstance()->waitForDone(5000);
            test::spinUntil([] { return false; }, 5);
            QCoreApplication::sendPostedEvents();
            clock.advance(100ms);
        }
    }

    // Key down, key up, and the request with the given words, as the coordinator drives them.
    AgentOutcome request(
        const QString& spoken, const DictationContext& context, CancelToken stop = {})
    {
        agent->agentStarted(context);
        settle();
        agent->agentKeysUp(context);
        std::optional<AgentOutcome> outcome;
        run(agent.get(), spoken, context, folder, stop, outcome);
        for (int i = 0; i < 40 && !outcome; ++i)
            settle();
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(AgentOutcome { Case::failed, QStringLiteral("never ended"), {} });
    }

    static QCoro::Task<void> run(AgentController* controller, QString words,
        DictationContext target, QString session, CancelToken token,
        std::optional<AgentOutcome>& out)
    {
        out = co_await controller->agentCommand(words, target, session, SendScope(), token);
    }

    AgentOutcome answer(const QString& reply, const DictationContext& context = editorContext())
    {
        model->replies.push_back(reply);
        return request(QStringLiteral("do it"), context);
    }

    std::optional<AgentActivity> saved() const { return AgentActivity::read(folder); }
    QString prompt() const { return model->calls.empty() ? QString() : model->calls.back().prompt; }
    const AskController::Exchange* lastExchange() const
    {
        return askController->exchanges().empty() ? nullptr : &askController->exchanges().back();
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<test::FakeFieldAccess> field = std::make_shared<test::FakeFieldAccess>();
    std::shared_ptr<test::FakeSurroundings> surroundings
        = std::make_shared<test::FakeSurroundings>(clock);
    std::shared_ptr<test::FakeChat> chat = std::make_shared<test::FakeChat>();
    std::shared_ptr<test::FakeForms> forms = std::make_shared<test::FakeForms>();
    std::shared_ptr<test::FakeAskAccount> account = std::make_shared<test::FakeAskAccount>();
    std::shared_ptr<test::FakeAgentModel> model = std::make_shared<test::FakeAgentModel>();
    std::shared_ptr<test::FakePanel> panel = std::make_shared<test::FakePanel>();
    std::shared_ptr<test::FakePanelField> panelField = std::make_shared<test::FakePanelField>();
    std::unique_ptr<AskController> askController;
    std::unique_ptr<AgentController> agent;
    QStringList modelNames;
    QStringList labels;
    QStringList stopped;
};

// The frame of a request --------------------------------------------------------------------

TEST_F(AgentControllerTest, refusalsComeBeforeAnyReadOrModelCallAndAreRecorded)
{
    struct Row
    {
        const char* name;
        bool key;
        bool panelTyping;
        QString bundleID;
        Case outcome;
        QString text;
        Kind kind;
        std::optional<QString> app;
    };
    const QString keepass = QStringLiteral("org.keepassxc.KeePassXC");
    const Row rows[] = {
        { "no key, even typing in the panel of a password manager", false, true, keepass,
            Case::failed, AgentController::noKeyMessage(), Kind::failed,
            QStringLiteral("Text Editor") },
        { "typing in the Ask panel: a follow-up there", true, true, editor.bundleIdentifier,
            Case::answered, {}, Kind::answerWeb, QStringLiteral("Lumavert") },
        { "a password manager", true, false, keepass, Case::failed,
            AgentController::refusedMessage(), Kind::failed, QStringLiteral("Text Editor") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        account->key = row.key;
        panelField->typing = row.panelTyping;
        DictationContext context = editorContext();
        context.targetAppBundleID = row.bundleID;
        const int reads = field->calls().size();
        const int windowReads = surroundings->windowReads;
        const AgentOutcome outcome = request(QStringLiteral("what is this"), context);
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(outcome.text, row.text);
        EXPECT_TRUE(model->calls.empty());
        EXPECT_EQ(labels.last(), QStringLiteral("∅"));
        const auto record = saved();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->kind, row.kind);
        EXPECT_EQ(record->app, row.app);
        EXPECT_EQ(
            record->note, row.outcome == Case::failed ? std::optional(row.text) : std::nullopt);
        if (row.bundleID == keepass) {
            EXPECT_EQ(field->calls().size(), reads);
            EXPECT_EQ(surroundings->windowReads, windowReads);
        }
    }
    // The follow-up went to the panel's conversation.
    ASSERT_NE(lastExchange(), nullptr);
    EXPECT_EQ(lastExchange()->question, QStringLiteral("what is this"));
}

TEST_F(AgentControllerTest, theOutcomeDecidesWhatTheRecordSays)
{
    struct Row
    {
        const char* name;
        QString reply;
        std::optional<QString> selection;
        Case outcome;
        Kind kind;
        std::optional<QString> after;
        std::optional<QString> repliedTo;
    };
    const Row rows[] = {
        { "a reply", QStringLiteral("<reply to=\"Ann\">Yes, see you.</reply>"), std::nullopt,
            Case::write, Kind::reply, QStringLiteral("Yes, see you."), QStringLiteral("Ann") },
        { "plain writing", QStringLiteral("<write>Dear team,</write>"), std::nullopt, Case::write,
            Kind::write, QStringLiteral("Dear team,"), std::nullopt },
        { "an edit of the selection", QStringLiteral("<edit>Short.</edit>"),
            QStringLiteral("A long sentence."), Case::edit, Kind::edit, QStringLiteral("Short."),
            std::nullopt },
        { "a screen answer keeps the run's kind",
            QStringLiteral("<answer from=\"screen\">It is 4.</answer>"), std::nullopt,
            Case::answered, Kind::answerScreen, QStringLiteral("It is 4."), std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AgentOutcome outcome = answer(row.reply, editorContext(row.selection));
        EXPECT_EQ(outcome.kind, row.outcome);
        const auto record = saved();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->kind, row.kind);
        EXPECT_EQ(record->after, row.after);
        EXPECT_EQ(record->repliedTo, row.repliedTo);
        EXPECT_EQ(record->before, row.selection);
    }
}

TEST_F(AgentControllerTest, aModelThatFailsOrSaysNothingUsableTypesNothing)
{
    model->replies.push_back(tl::unexpected(WritingToolsError(WritingToolsError::Case::offline)));
    AgentOutcome outcome = request(QStringLiteral("fix it"), editorContext());
    EXPECT_EQ(outcome.kind, Case::failed);
    EXPECT_EQ(outcome.text, WritingToolsError(WritingToolsError::Case::offline).message());

    // Only the screen marker: nothing is left to show.
    outcome = answer(QStringLiteral(" <needs_screen/> "));
    EXPECT_EQ(outcome, (AgentOutcome { Case::failed, AgentController::unusableMessage(), {} }));
    EXPECT_EQ(saved()->note, AgentController::unusableMessage());
    // Every ending clears the status line.
    EXPECT_EQ(labels.last(), QStringLiteral("∅"));

    // Plain text without tags is shown in the panel.
    outcome = answer(QStringLiteral("Just some words."));
    EXPECT_EQ(outcome.kind, Case::answered);
    EXPECT_EQ(saved()->kind, Kind::shownInWindow);
    ASSERT_NE(lastExchange(), nullptr);
    EXPECT_EQ(lastExchange()->answer->text, QStringLiteral("Just some words."));
    EXPECT_TRUE(panel->visible);
}

// What is read, by privacy level -----------------------------------------------------------

TEST_F(AgentControllerTest, eachPrivacyLevelReadsOnlyWhatItAllows)
{
    SnippetStore::save(QStringLiteral("my email"), QStringLiteral("ann@example.com"));
    surroundings->window.title = QStringLiteral("Notes");
    surroundings->window.field = QStringLiteral("Before the caret");
    surroundings->screenText = QStringLiteral("Chat line on screen");
    field->terminal = TerminalRead { QStringLiteral("ls -la"), QStringLiteral("zsh") };

    struct Row
    {
        const char* name;
        std::function<void(DictationContext&)> set;
        AgentPrivacy privacy;
        bool windowText;
        bool snippets;
        int screenshots;
        bool inTerminal;
        bool terminalSelection;
    };
    const Row rows[] = {
        { "an ordinary app", [](DictationContext&) {}, AgentPrivacy::full, true, true, 1, false,
            false },
        { "a terminal", [](DictationContext& c) { c.terminal = true; }, AgentPrivacy::selectionOnly,
            false, false, 1, true, true },
        { "a private browser window",
            [this](DictationContext&) {
                surroundings->window.title = QStringLiteral("Bank — Private Browsing");
            },
            AgentPrivacy::spokenOnly, false, false, 0, false, false },
        { "this app itself", [](DictationContext& c) { c.targetPID = ownPID; }, AgentPrivacy::full,
            false, true, 1, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        surroundings->window.title = QStringLiteral("Notes");
        DictationContext context = editorContext();
        row.set(context);
        const int grabs = surroundings->grabs;
        answer(QStringLiteral("<write>ok</write>"), context);
        EXPECT_EQ(agent->privacy(), row.privacy);
        const QString sent = prompt();
        EXPECT_EQ(sent.contains(QStringLiteral("Chat line on screen")), row.windowText);
        EXPECT_EQ(sent.contains(QStringLiteral("Before the caret")), row.windowText);
        EXPECT_EQ(sent.contains(QStringLiteral("ann@example.com")), row.snippets);
        EXPECT_EQ(sent.contains(QStringLiteral("ls -la")), row.terminalSelection);
        EXPECT_EQ(model->calls.back().images, row.screenshots);
        EXPECT_EQ(model->calls.back().context->screenshots, row.screenshots);
        // Both grabs are started whenever the level allows the screen; a private window's
        // key-down grab is simply not sent.
        EXPECT_EQ(surroundings->grabs - grabs, row.privacy == AgentPrivacy::spokenOnly ? 1 : 2);
    }
}

TEST_F(AgentControllerTest, withoutAFieldReaderTheWindowIsStillRead)
{
    field.reset();
    make();
    surroundings->screenText = QStringLiteral("Chat line on screen");
    EXPECT_EQ(answer(QStringLiteral("<write>ok</write>")).kind, Case::write);
    EXPECT_TRUE(prompt().contains(QStringLiteral("Chat line on screen")));
    EXPECT_EQ(surroundings->pointerReads, 0);
}

TEST_F(AgentControllerTest, anIntegratedTerminalFoundAtKeyDownReadsOnlyItsSelection)
{
    field->integratedTerminal = true;
    field->terminal = TerminalRead { QStringLiteral("make test"), std::nullopt };
    surroundings->screenText = QStringLiteral("Editor text on screen");
    answer(QStringLiteral("<write>make</write>"));
    EXPECT_EQ(agent->privacy(), AgentPrivacy::selectionOnly);
    EXPECT_EQ(field->count(QStringLiteral("terminal")), 1); // without the window title
    EXPECT_EQ(field->count(QStringLiteral("terminal+title")), 0);
    EXPECT_EQ(surroundings->windowReads, 0);
    EXPECT_TRUE(prompt().contains(QStringLiteral("make test")));
    EXPECT_FALSE(prompt().contains(QStringLiteral("Editor text on screen")));
}

TEST_F(AgentControllerTest, theKeyUpGrabIsUsedWithinSixTenthsOfASecondElseTheKeyDownOne)
{
    struct Row
    {
        const char* name;
        std::chrono::milliseconds up;
        QByteArray used; // the fake marks each shot with how long it took
    };
    const Row rows[] = {
        { "in time", 500ms, "500" },
        { "too slow", 900ms, "0" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        surroundings->grabTimes = { 0ms, row.up };
        answer(QStringLiteral("<write>ok</write>"));
        ASSERT_EQ(model->calls.back().images, 1);
        EXPECT_EQ(model->calls.back().firstImage, row.used);
    }
}

TEST_F(AgentControllerTest, theHiddenSelectionIsTriedOnlyWhenItMayBeAndSaysHowItWasFound)
{
    struct Row
    {
        const char* name;
        bool panelTyping;
        std::optional<HiddenSelection> hidden;
        int reads;
        Case outcome;
    };
    const Row rows[] = {
        { "typing in the panel", true, HiddenSelection { QStringLiteral("secret"), true }, 0,
            Case::answered },
        { "found by copying: replaced by pasting", false,
            HiddenSelection { QStringLiteral("Old words"), true }, 1, Case::pastedEdit },
        { "found without copying: cannot be replaced in place", false,
            HiddenSelection { QStringLiteral("Old words"), false }, 1, Case::answered },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panelField->typing = row.panelTyping;
        field->hidden = row.hidden;
        const int before = field->count(QStringLiteral("hidden"));
        const AgentOutcome outcome = answer(QStringLiteral("<edit>New words</edit>"));
        EXPECT_EQ(field->count(QStringLiteral("hidden")) - before, row.reads);
        if (!row.panelTyping) {
            EXPECT_EQ(outcome.kind, row.outcome);
            EXPECT_EQ(saved()->before, QStringLiteral("Old words"));
        }
    }
}

TEST_F(AgentControllerTest, aPrivateWindowFoundAfterKeyUpStopsTheHiddenReadFromCopying)
{
    // The key-down reads find the private title only after key up has started the hidden read.
    surroundings->window.title = QStringLiteral("Mail — Private Browsing");
    field->copyable = QStringLiteral("private text");
    const DictationContext context = editorContext();
    agent->agentStarted(context);
    agent->agentKeysUp(context);
    settle();
    ASSERT_TRUE(field->consent);
    EXPECT_EQ(agent->privacy(), AgentPrivacy::spokenOnly);
    EXPECT_FALSE(field->consent->mayCopy());
    model->replies.push_back(QStringLiteral("<write>ok</write>"));
    request(QStringLiteral("do it"), context);
    EXPECT_FALSE(prompt().contains(QStringLiteral("private text")));
}

TEST_F(AgentControllerTest, screenUnavailableWhenNoPictureCameAndTheSettingIsOn)
{
    surroundings->shot.reset();
    struct Row
    {
        const char* name;
        bool allowed;
        bool setting;
        bool unavailable;
    };
    const Row rows[] = {
        { "permission missing, setting on", false, true, true },
        { "permission missing, setting off", false, false, false },
        // A refused or failed picture is said too, never passed over.
        { "permitted, nothing taken", true, true, true },
        { "permitted, nothing taken, setting off", true, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        surroundings->recordingAllowed = row.allowed;
        SettingsStore().write(row.setting, QStringLiteral("askSeesScreen"));
        model->replies.push_back(
            QStringLiteral("<needs_screen/><answer from=\"screen\">X</answer>"));
        const AgentOutcome outcome = request(QStringLiteral("what's this"), editorContext());
        EXPECT_EQ(outcome.kind, Case::answered);
        // Without a picture, a screen answer becomes the screen-off answer and a reminder.
        EXPECT_EQ(lastExchange()->answer->text,
            row.unavailable ? AgentController::screenOffAnswer() : QStringLiteral("X"));
        EXPECT_EQ(agent->takeLandingFacts().screenReminder, row.unavailable);
    }
}

TEST_F(AgentControllerTest, theReceiptCountsOnlyTheTextsThatWereSent)
{
    surroundings->window.title = QStringLiteral("Notes");
    surroundings->window.field = QStringLiteral("12345");
    surroundings->screenText = QStringLiteral("abc");
    answer(QStringLiteral("<write>ok</write>"), editorContext(QStringLiteral("one two three")));
    const SendContext sent = *model->calls.back().context;
    EXPECT_EQ(sent.purpose, QStringLiteral("agent"));
    EXPECT_EQ(sent.screenChars, 8); // no document, no text after the caret
    EXPECT_EQ(sent.selectionWords, 3);
    EXPECT_TRUE(sent.windowTitle);
    EXPECT_EQ(sent.screenshots, 1);
}

// Routes -------------------------------------------------------------------------------------

TEST_F(AgentControllerTest, decisionsBecomeRoutesByTheSelection)
{
    struct Row
    {
        const char* name;
        QString reply;
        std::optional<QString> selection;
        Case outcome;
        QString text;
    };
    const Row rows[] = {
        { "edit without a selection writes at the caret", QStringLiteral("<edit>New</edit>"),
            std::nullopt, Case::write, QStringLiteral("New") },
        { "edit keeps the selection's surrounding space", QStringLiteral("<edit>New</edit>"),
            QStringLiteral(" old \n"), Case::edit, QStringLiteral(" New \n") },
        { "write over a selection is only shown", QStringLiteral("<write>New</write>"),
            QStringLiteral("old"), Case::answered, {} },
        { "replace over a selection edits it",
            QStringLiteral("<replace from=\"a\" to=\"b\">New</replace>"), QStringLiteral("old"),
            Case::edit, QStringLiteral("New") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AgentOutcome outcome = answer(row.reply, editorContext(row.selection));
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(outcome.text, row.text);
    }
    EXPECT_EQ(saved()->kind, Kind::edit);
}

TEST_F(AgentControllerTest, writingWhereNoReplyBoxCanBeFocusedShowsTheTextInstead)
{
    surroundings->replyBox = std::nullopt;
    AgentOutcome outcome = answer(QStringLiteral("<reply to=\"Ann\">See you</reply>"));
    EXPECT_EQ(outcome.kind, Case::answered);
    EXPECT_EQ(lastExchange()->answer->text, QStringLiteral("See you"));
    EXPECT_EQ(saved()->kind, Kind::shownInWindow);

    // For this app itself no reply box is looked for.
    const int looks = surroundings->replyBoxLooks;
    DictationContext own = editorContext();
    own.targetPID = ownPID;
    outcome = answer(QStringLiteral("<write>Hi</write>"), own);
    EXPECT_EQ(outcome.kind, Case::write);
    EXPECT_EQ(surroundings->replyBoxLooks, looks);
}

TEST_F(AgentControllerTest, aReplacedDraftIsEditedInPlaceOrPastedAndElseShown)
{
    const QString reply
        = QStringLiteral("<replace from=\"Hi Sam\" to=\"Ann\">Hello Sam, Ann</replace>");
    const DraftSelection draft { { QStringLiteral("fake"), QStringLiteral("/field") }, { 4, 12 },
        QStringLiteral("Hi Sam, best Ann") };
    struct Row
    {
        const char* name;
        QString bundleID;
        std::optional<DraftSelection> found;
        std::optional<QString> after;
        Case outcome;
        bool remembered;
        QString call;
    };
    const Row rows[] = {
        { "a native editor", editor.bundleIdentifier, draft, std::nullopt, Case::edit, true,
            QStringLiteral("replace Hi Sam…Ann unseen") },
        { "a browser pastes", QStringLiteral("org.mozilla.firefox"), draft, std::nullopt,
            Case::pastedEdit, false, QStringLiteral("replace Hi Sam…Ann unseen") },
        { "text after the caret was seen", editor.bundleIdentifier, draft, QStringLiteral("more"),
            Case::edit, true, QStringLiteral("replace Hi Sam…Ann seen") },
        { "not found", editor.bundleIdentifier, std::nullopt, std::nullopt, Case::answered, false,
            QStringLiteral("replace Hi Sam…Ann unseen") },
    };
    // What the edit's undo is told: the draft's element, span and text.
    std::vector<DraftSelection> selected;
    QObject::connect(agent.get(), &AgentController::draftSelected,
        [&selected](const DraftSelection& found) { selected.push_back(found); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        selected.clear();
        field->draft = row.found;
        surroundings->window.after = row.after;
        DictationContext context = editorContext();
        context.targetAppBundleID = row.bundleID;
        const AgentOutcome outcome = answer(reply, context);
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(field->calls().last(), row.call);
        EXPECT_EQ(selected,
            row.remembered ? std::vector<DraftSelection> { draft }
                           : std::vector<DraftSelection> {});
        EXPECT_EQ(agent->takeLandingFacts().replacedDraft, row.found.has_value());
        if (!row.found) {
            EXPECT_EQ(saved()->kind, Kind::shownInWindow);
        }
    }
}

TEST_F(AgentControllerTest, sendingToAChatIsOffByDefaultAndOnlyPreparesWhenOn)
{
    const QString reply
        = QStringLiteral("<send_to app=\"Telegram\" to=\"Sam\">Running late</send_to>");
    // Off: the message is shown, and the record says so rather than "Couldn't do it".
    AgentOutcome outcome = answer(reply);
    EXPECT_EQ(outcome.kind, Case::answered);
    EXPECT_TRUE(chat->asked.isEmpty());
    EXPECT_EQ(saved()->kind, Kind::shownInWindow);
    EXPECT_EQ(saved()->after, QStringLiteral("Running late"));

    SettingsStore().write(true, QStringLiteral("goThereEnabled"));
    outcome = answer(reply);
    EXPECT_EQ(outcome, (AgentOutcome { Case::failed, QStringLiteral("Open Telegram first."), {} }));
    EXPECT_EQ(lastExchange()->answer->text, QStringLiteral("Running late"));
    EXPECT_FALSE(lastExchange()->send);

    GoThereController::Prepared prepared { QStringLiteral("Telegram"),
        QStringLiteral("org.telegram.desktop"), 77, QStringLiteral("Sam"), QStringLiteral("Sam"),
        std::nullopt, QStringLiteral("running a bit late!") };
    chat->preparation = AgentChatPreparing::Preparation::of(prepared);
    outcome = answer(reply);
    EXPECT_EQ(outcome.kind, Case::answered);
    ASSERT_TRUE(lastExchange()->send);
    // Ready to send, never sent: only the user's Send sends it.
    EXPECT_EQ(lastExchange()->send->phase, AskController::Send::Phase::ready);
    EXPECT_EQ(saved()->kind, Kind::write);
    EXPECT_EQ(saved()->after, QStringLiteral("running a bit late!"));
    EXPECT_EQ(saved()->repliedTo, QStringLiteral("Sam"));
    EXPECT_EQ(chat->asked.last(), QStringLiteral("Telegram/Sam/Running late"));
}

TEST_F(AgentControllerTest, formFillingNeedsFullPrivacyAndLeavesItsResultForTheLanding)
{
    struct Row
    {
        const char* name;
        bool terminal;
        AgentFormFilling::Result result;
        bool cancel;
        Case outcome;
        std::optional<QString> notice;
        int stops;
        bool shown;
    };
    const QString filled = QStringLiteral("Filled 2 of 4. Nothing's been sent.");
    const QString stopText = QStringLiteral("Stopped at 1 of 4 fields. Nothing's been sent.");
    const Row rows[] = {
        { "a terminal has no form", true, {}, false, Case::failed, std::nullopt, 0, false },
        { "filled: the landing's notice", false, { filled, true, false }, false, Case::answered,
            filled, 0, false },
        { "stopped by the user", false, { stopText, true, true }, true, Case::answered,
            std::nullopt, 1, false },
        { "no details: shown with a way to add them", false,
            { FormFill::noDetailsMessage(), false, false }, false, Case::answered, std::nullopt, 0,
            true },
        { "not filled: the reason is shown", false,
            { QStringLiteral("Couldn't read this form."), false, false }, false, Case::answered,
            std::nullopt, 0, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        forms->result = row.result;
        DictationContext context = editorContext();
        context.terminal = row.terminal;
        const int fills = forms->fills;
        const int stops = stopped.size();
        model->replies.push_back(QStringLiteral("<fill/>"));
        CancelToken stop;
        if (row.cancel)
            stop.cancel();
        const AgentOutcome outcome = request(QStringLiteral("fill this in"), context, stop);
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(forms->fills - fills, row.terminal ? 0 : 1);
        EXPECT_EQ(agent->takeLandingFacts().formNotice, row.notice);
        EXPECT_EQ(stopped.size() - stops, row.stops);
        if (row.shown) {
            ASSERT_TRUE(lastExchange()->answer);
            EXPECT_EQ(lastExchange()->answer->text, row.result.message);
            // The reason is read, never offered for Insert into the form.
            EXPECT_FALSE(lastExchange()->answer->written);
            const bool noDetails = row.result.message == FormFill::noDetailsMessage();
            ASSERT_EQ(lastExchange()->answer->sources.size(), noDetails ? 1u : 0u);
            if (noDetails) {
                EXPECT_EQ(lastExchange()->answer->sources[0].url,
                    QUrl(QStringLiteral("lumavertmac://snippets")));
            }
        }
    }
    EXPECT_EQ(agent->privacy(), AgentPrivacy::full);
    // Outside full privacy the filler is never asked.
    field->integratedTerminal = true;
    model->replies.push_back(QStringLiteral("<fill/>"));
    const int fills = forms->fills;
    EXPECT_EQ(request(QStringLiteral("fill"), editorContext()).text,
        AgentController::terminalFillMessage());
    EXPECT_EQ(forms->fills, fills);
}

TEST_F(AgentControllerTest, aTerminalGetsCommandsTypedNeverRunAndNoSends)
{
    struct Row
    {
        const char* name;
        std::optional<QString> title;
        QString reply;
        AgentOutcome outcome;
    };
    const QString twoLines = QStringLiteral("<write>```\ncd src\nmake\n```</write>");
    const Row rows[] = {
        { "one line", QStringLiteral("ssh host"), QStringLiteral("<write>ls -la</write>"),
            { Case::command, QStringLiteral("ls -la"), {} } },
        { "several lines at a plain zsh prompt are pasted", QStringLiteral("ann@box: ~ — zsh"),
            twoLines, { Case::command, QStringLiteral("cd src\nmake"), {} } },
        { "several lines over ssh are only shown", QStringLiteral("zsh — ssh box"), twoLines,
            { Case::answered, {}, {} } },
        { "no title is never a plain prompt", std::nullopt, twoLines, { Case::answered, {}, {} } },
        { "a chat message", QStringLiteral("zsh"),
            QStringLiteral("<send_to app=\"Telegram\" to=\"Sam\">Hi</send_to>"),
            { Case::failed, AgentController::terminalSendMessage(), {} } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        field->terminal = TerminalRead { std::nullopt, row.title };
        DictationContext context = editorContext();
        context.terminal = true;
        const AgentOutcome outcome = answer(row.reply, context);
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_FALSE(outcome.text.endsWith(u'\n'));
    }
    EXPECT_TRUE(chat->asked.isEmpty());
}

// Marks over what a screen answer points at: cleared at every key down, shown only for a target
// with a process.
TEST_F(AgentControllerTest, aScreenAnswerMarksItsReferencesInTheTargetOnly)
{
    struct Finder final : ReferenceHighlight::Finder
    {
        std::vector<QRectF> find(const QString&, qint32, const QList<QRectF>&) override
        {
            return {};
        }
    };
    struct Marks final : ReferenceHighlight::Marks
    {
        void show(const std::vector<QRectF>& rectangles) override
        {
            shown += int(rectangles.size());
        }
        void clear() override { ++clears; }
        int shown = 0;
        int clears = 0;
    };
    auto marks = std::make_shared<Marks>();
    ReferenceHighlight highlight(std::make_shared<Finder>(), marks);
    agent->setReferenceHighlight(&highlight);
    QList<int> asked;
    QObject::connect(&highlight, &ReferenceHighlight::shown,
        [&asked](int references, int) { asked.append(references); });
    const QString reply = QStringLiteral(
        "<answer from=\"screen\">Due <ref box=\"100,100,200,300\">€ 84</ref></answer>");
    answer(reply);
    settle();
    EXPECT_EQ(asked, QList<int> { 1 });
    EXPECT_EQ(marks->shown, 1); // from the screenshot's box: the finder found nothing
    DictationContext noProcess = editorContext();
    noProcess.targetPID.reset();
    const int clears = marks->clears;
    answer(reply, noProcess);
    settle();
    EXPECT_EQ(asked, QList<int> { 1 });
    EXPECT_GT(marks->clears, clears);
    EXPECT_EQ(lastExchange()->answer->text, QStringLiteral("Due € 84"));
}

// Written-text highlight ----------------------------------------------------------------------

TEST_F(AgentControllerTest, writtenTextIsLookedForTwiceAndNeverInThisApp)
{
    DictationContext own = editorContext();
    own.targetPID = ownPID;
    agent->agentWrote(QStringLiteral("Hello"), own);
    settle();
    EXPECT_EQ(field->count(QStringLiteral("inserted")), 0);

    agent->agentWrote(QStringLiteral("Hello"), editorContext());
    clock.advance(110ms);
    EXPECT_EQ(field->count(QStringLiteral("inserted")), 0);
    settle();
    settle();
    EXPECT_EQ(field->count(QStringLiteral("inserted")), 2);
}

} // namespace
} // namespace lumavert
