#include "app/writing/WritingToolsController.h"

#include "app/context/PanelPlaceKeeper.h"
#include "app/writing/WritingToolsPanelModel.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/app/writing/FakeWritingEngine.h"
#include "tests/app/writing/ReadyCapture.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"

#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

constexpr qint32 editorPID = 100;
constexpr qint32 ownPID = 4242;

class WritingToolsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = test::freshDefaults();
        sharedStore();
        workspace->add({ editorPID, QStringLiteral("org.gnome.gedit"), QStringLiteral("Editor") });
        workspace->setFrontmost(editorPID);
        selection->onActivate = [](qint32) { return true; };
        captured.text = QStringLiteral("Hello wrld");
        captured.appPID = editorPID;
        captured.editable = true;
        captured.anchor = QRectF(100, 100, 80, 16);

        WritingToolsController::Services services;
        services.model.engine = engine;
        services.landing = { tree, workspace, selection, pasteboard, inserter, &clock };
        services.capture = test::readyCapture([this] {
            ++captures;
            return captured;
        });
        services.ownPID = ownPID;
        controller = std::make_unique<WritingToolsController>(services);
        record(*controller);
        QObject::connect(controller.get(), &WritingToolsController::noticeRequested,
            [this](const QString& notice) { notices.push_back(notice); });
        controller->startVoiceInstruction = [this] { return voiceStarts; };
        QObject::connect(controller.get(), &WritingToolsController::voiceInstructionCancelled,
            [this] { ++voiceCancels; });
    }
    void TearDown() override
    {
        // Work still running in the pool reaches into this fixture.
        QThreadPool::globalInstance()->waitForDone();
        controller.reset();
        // Deferred deletes of closed panels, and wake-ups of cancelled runs.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents();
        }
    }

    void record(WritingToolsController& tools)
    {
        QObject::connect(&tools, &WritingToolsController::used,
            [this](const WritingToolsUse& use) { uses.push_back(use); });
    }
    std::vector<WritingToolsUse> recordedUses() const { return uses; }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    std::shared_ptr<test::FakeWritingEngine> engine
        = std::make_shared<test::FakeWritingEngine>(clock);
    std::shared_ptr<FakeAccessibility> tree = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeTextSelection> selection = std::make_shared<FakeTextSelection>(tree);
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<test::FakeInserter> inserter = std::make_shared<test::FakeInserter>();
    CapturedSelection captured;
    std::unique_ptr<WritingToolsController> controller;
    std::vector<QString> notices;
    int captures = 0;
    bool voiceStarts = true;
    int voiceCancels = 0;
    std::vector<WritingToolsUse> uses;
};

TEST_F(WritingToolsControllerTest, theShortcutTogglesAndEveryOpeningHasAFreshModel)
{
    controller->toggle();
    settle();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_EQ(WritingToolsController::shared(), controller.get());
    EXPECT_EQ(controller->model()->workingText(), QStringLiteral("Hello wrld"));
    EXPECT_EQ(controller->panel()->objectName(), QStringLiteral("ai.lumavert.overlay"));
    // The view sizes the window: the card and its shadow margin.
    EXPECT_EQ(controller->panel()->width(), 500);
    engine->answers.push_back(QStringLiteral("Hello world"));
    controller->model()->choose(WritingTool::magicFix);
    clock.advance(1s);
    ASSERT_TRUE(controller->model()->hasOutcome());

    controller->toggle();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(controller->model(), nullptr);
    controller->toggle();
    settle();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_FALSE(controller->model()->hasOutcome());
    EXPECT_EQ(captures, 2);
}

TEST_F(WritingToolsControllerTest, inThisApplicationItOnlySaysWhereTheToolsWork)
{
    workspace->add({ ownPID, QStringLiteral("lumavert"), QStringLiteral("Lumavert") });
    workspace->setFrontmost(ownPID);
    controller->toggle();
    settle();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(notices, std::vector<QString> { WritingToolsController::notInOtherApp });
}

TEST_F(WritingToolsControllerTest, thePracticeTextIsWorkedOnInThisApplicationAndGetsTheResult)
{
    workspace->add({ ownPID, QStringLiteral("lumavert"), QStringLiteral("Lumavert") });
    workspace->setFrontmost(ownPID);
    std::optional<CapturedSelection> practice;
    std::vector<std::pair<CapturedSelection, QString>> replaced;
    WritingToolsController::Services services;
    services.model.engine = engine;
    services.landing = { tree, workspace, selection, pasteboard, inserter, &clock };
    services.capture = test::readyCapture([this] {
        ++captures;
        return captured;
    });
    services.ownPID = ownPID;
    services.practice = [&practice] { return practice; };
    controller = std::make_unique<WritingToolsController>(services);
    record(*controller);
    QObject::connect(controller.get(), &WritingToolsController::practiceResultAccepted,
        [&replaced](const CapturedSelection& target, const QString& text) {
            replaced.emplace_back(target, text);
        });
    QObject::connect(controller.get(), &WritingToolsController::noticeRequested,
        [this](const QString& notice) { notices.push_back(notice); });

    // Not in front: our windows still hold nothing for the tools.
    controller->show();
    settle();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(notices, std::vector<QString> { WritingToolsController::notInOtherApp });

    CapturedSelection text;
    text.text = QStringLiteral("Hello wrld");
    text.appPID = ownPID;
    text.range = Accessibility::Range { 6, 10 };
    text.editable = true;
    text.practice = true;
    practice = text;
    controller->show();
    settle();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_EQ(captures, 0);
    engine->answers.push_back(QStringLiteral("Hello world"));
    controller->model()->choose(WritingTool::magicFix);
    clock.advance(1s);
    controller->panelModel()->replaceResult();
    EXPECT_FALSE(controller->isVisible());
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].first, text);
    EXPECT_EQ(replaced[0].second, QStringLiteral("Hello world"));
    // Never into another application's field, nor counted as a use.
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_TRUE(recordedUses().empty());
}

TEST_F(WritingToolsControllerTest, withoutASelectionThePanelOpensToWriteFromAnInstruction)
{
    captured.text.clear();
    controller->toggle();
    settle();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_FALSE(controller->model()->hasText());
    EXPECT_EQ(controller->panelModel()->contextForm(), QStringLiteral("empty"));
}

TEST_F(WritingToolsControllerTest, aSpokenInstructionOnlyWhereThereIsTextToChange)
{
    struct Case
    {
        const char* name;
        QString text;
        bool toResult;
        bool started;
        bool answer;
    };
    const Case cases[] = {
        { "tools", QStringLiteral("Hello"), false, true, true },
        { "result", QStringLiteral("Hello"), true, true, true },
        { "no text", QString(), false, true, false },
        { "recording refused", QStringLiteral("Hello"), false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captured.text = c.text;
        voiceStarts = c.started;
        controller->close();
        controller->show();
        settle();
        ASSERT_TRUE(controller->isVisible());
        WritingToolsModel* model = controller->model();
        if (c.toResult) {
            engine->answers.push_back(QStringLiteral("Hello there"));
            model->choose(WritingTool::rewrite);
            clock.advance(1s);
        }
        model->setInstruction(QStringLiteral("old"));
        EXPECT_EQ(controller->beginVoiceInstruction(), c.answer);
        EXPECT_EQ(model->listening(), c.answer);
        if (c.answer) {
            EXPECT_EQ(model->instruction(), QString());
            EXPECT_EQ(model->phaseName(), QStringLiteral("tools"));
            if (c.toResult) {
                EXPECT_EQ(model->workingText(), QStringLiteral("Hello there"));
            }
        }
    }
    // Closing while it listens cancels the recording.
    captured.text = QStringLiteral("Hello");
    voiceStarts = true;
    controller->close();
    controller->show();
    settle();
    voiceCancels = 0;
    ASSERT_TRUE(controller->beginVoiceInstruction());
    controller->close();
    EXPECT_EQ(voiceCancels, 1);
}

TEST_F(WritingToolsControllerTest, aFinishedInstructionRunsAndAnEmptyOneDoesNot)
{
    controller->show();
    settle();
    ASSERT_TRUE(controller->beginVoiceInstruction());
    controller->finishVoiceInstruction(QStringLiteral("  "));
    EXPECT_FALSE(controller->model()->listening());
    EXPECT_TRUE(engine->requests.empty());
    ASSERT_TRUE(controller->beginVoiceInstruction());
    controller->finishVoiceInstruction(QStringLiteral("make it formal"));
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].option, QStringLiteral("make it formal"));
    clock.advance(1s);
}

TEST_F(WritingToolsControllerTest, replaceClosesThePanelAndLandsTheResult)
{
    FakeAccessibility::Node node;
    node.pid = editorPID;
    node.role = Accessibility::Role::textArea;
    node.value = QStringLiteral("Say Hello wrld");
    node.selection = Accessibility::Range { 4, 10 };
    captured.element = tree->add(QStringLiteral("field"), node);
    captured.range = Accessibility::Range { 4, 10 };
    tree->setFocused(captured.element);
    controller->show();
    settle();
    engine->answers.push_back(QStringLiteral("Hello world"));
    controller->model()->choose(WritingTool::magicFix);
    clock.advance(1s);
    controller->panelModel()->replaceResult();
    EXPECT_FALSE(controller->isVisible());
    while (inserter->calls.empty() && clock.advanceToNextSleeper()) { }
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Hello world"));
    // The landing reads the field back after the write: let its waits run out.
    for (int step = 0; step < 50 && clock.advanceToNextSleeper(); ++step)
        settle();
}

TEST_F(WritingToolsControllerTest, eachReplacementIsRecordedWithItsToolAndWords)
{
    const CustomTool custom { QUuid::createUuid(), QStringLiteral("Pirate"),
        QStringLiteral("Talk like a pirate"), {}, QStringLiteral("sparkles") };
    struct Case
    {
        const char* name;
        std::function<void(WritingToolsModel&)> run;
        QString result;
        WritingToolsUse recorded;
    };
    const Case cases[] = {
        { "a built-in tool", [](WritingToolsModel& m) { m.choose(WritingTool::magicFix); },
            QStringLiteral("Hello world"), { {}, QStringLiteral("magic_fix"), 2 } },
        { "a custom tool runs as the instruction",
            [&custom](WritingToolsModel& m) { m.runCustom(custom); },
            QStringLiteral("Ahoy there\nmatey"), { {}, QStringLiteral("instruct"), 3 } },
        { "white space of every kind separates, runs of it count once",
            [](WritingToolsModel& m) { m.choose(WritingTool::rewrite); },
            QStringLiteral("  one\u00A0two \t\n three\u3000four  "),
            { {}, QStringLiteral("rewrite"), 4 } },
        { "nothing run", [](WritingToolsModel&) {}, QStringLiteral("typed"),
            { {}, QStringLiteral("custom"), 1 } },
        { "a blank result", [](WritingToolsModel& m) { m.choose(WritingTool::rewrite); },
            QStringLiteral(" \n "), { {}, QStringLiteral("rewrite"), 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uses.clear();
        controller->show();
        settle();
        ASSERT_TRUE(controller->model());
        engine->answers.push_back(c.result);
        c.run(*controller->model());
        clock.advance(1s);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        controller->replace(c.result);
        const QDateTime after = QDateTime::currentDateTimeUtc();
        EXPECT_FALSE(controller->isVisible());
        const auto recorded = recordedUses();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].tool, c.recorded.tool);
        EXPECT_EQ(recorded[0].words, c.recorded.words);
        EXPECT_GE(recorded[0].at, before);
        EXPECT_LE(recorded[0].at, after);
        // The landing runs to its end before the next case.
        while (clock.advanceToNextSleeper()) { }
        engine->answers.clear();
    }
}

TEST_F(WritingToolsControllerTest, aLandingThatOnlyCopiesTellsThePill)
{
    // The landing's notice goes out through the controller's.
    WritingToolsController::Services services;
    services.model.engine = engine;
    services.landing = { tree, workspace, selection, pasteboard, inserter, &clock };
    services.capture = test::readyCapture([this] { return captured; });
    services.ownPID = ownPID;
    controller = std::make_unique<WritingToolsController>(services);
    QObject::connect(controller.get(), &WritingToolsController::noticeRequested,
        [this](const QString& notice) { notices.push_back(notice); });
    inserter->outcome = InsertionOutcome::fellBackToClipboard;
    controller->show();
    settle();
    ASSERT_TRUE(controller->model());
    controller->replace(QStringLiteral("Hello world"));
    while (inserter->calls.empty() && clock.advanceToNextSleeper()) { }
    while (clock.advanceToNextSleeper()) { }
    settle();
    EXPECT_EQ(notices, std::vector<QString> { WritingToolsLanding::copied });
}

TEST_F(WritingToolsControllerTest, copyPutsPlainTextOnTheClipboardAndCloses)
{
    controller->show();
    settle();
    engine->answers.push_back(QStringLiteral("Hello world"));
    controller->model()->choose(WritingTool::magicFix);
    clock.advance(1s);
    controller->panelModel()->copyResult();
    settle();
    EXPECT_FALSE(controller->isVisible());
    ASSERT_EQ(pasteboard->items().size(), 1u);
    EXPECT_EQ(pasteboard->items()[0],
        (Pasteboard::Item { { Pasteboard::plainTextType, QByteArray("Hello world") } }));
}

TEST_F(WritingToolsControllerTest, theLensButtonClosesThePanelAndStartsAReading)
{
    int readings = 0;
    QObject::connect(controller.get(), &WritingToolsController::screenTextReadRequested,
        [&readings] { ++readings; });
    controller->show();
    settle();
    ASSERT_TRUE(controller->isVisible());
    controller->panelModel()->startLens();
    settle();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(readings, 1);
}

QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findIn(child, name))
            return found;
    return nullptr;
}

// The panel's item named `name`, its pop-ups included.
QQuickItem* panelItem(QQuickWindow* panel, const QString& name)
{
    return panel ? findIn(panel->contentItem(), name) : nullptr;
}

int shortcutOf(WritingTool tool)
{
    return int(WritingTool::primary().indexOf(tool)) + 1;
}

// Translate's shortcut opens the language search, which takes what is typed: Return takes the
// first language listed for it, Down walks the list, and nothing becomes an instruction.
TEST_F(WritingToolsControllerTest, translatesLanguageIsPickedFromTheKeyboard)
{
    struct Case
    {
        const char* name;
        QString typed;
        int downs;
    };
    const Case cases[] = {
        { "typed then Return", QStringLiteral("germ"), 0 },
        { "typed then Down", QStringLiteral("an"), 2 },
        { "only Down", QString(), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->close();
        engine->requests.clear();
        controller->show();
        settle();
        QQuickWindow* panel = controller->panel();
        ASSERT_TRUE(panel);
        panel->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        QTest::keyClick(
            panel, Qt::Key(Qt::Key_0 + shortcutOf(WritingTool::translate)), Qt::ControlModifier);
        settle();
        ASSERT_TRUE(panelItem(panel, QStringLiteral("languageSearch")));
        for (const QChar typed : c.typed)
            QTest::keyClick(panel, typed.toLatin1());
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(panel, Qt::Key_Down);
        // Languages used before come first: the list as it stands now.
        const QVariantList listed = controller->panelModel()->languages(c.typed);
        ASSERT_GT(listed.size(), std::max(0, c.downs - 1));
        const QString expected
            = listed.at(std::max(0, c.downs - 1)).toMap().value(QStringLiteral("tag")).toString();
        QTest::keyClick(panel, Qt::Key_Return);
        settle();
        EXPECT_EQ(controller->model()->instruction(), QString());
        ASSERT_EQ(engine->requests.size(), 1u);
        EXPECT_EQ(engine->requests.front().tool, WritingTool::translate);
        EXPECT_EQ(engine->requests.front().option, expected);
    }
}

// A tile's help shows while the keyboard is on it.
TEST_F(WritingToolsControllerTest, tileHelpShowsWhileTheKeyboardIsOnIt)
{
    controller->show();
    settle();
    QQuickWindow* panel = controller->panel();
    ASSERT_TRUE(panel);
    panel->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    const auto help = [&]() -> QString {
        QQuickItem* text = panelItem(panel, QStringLiteral("tileHelpText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    };
    EXPECT_EQ(help(), QString());

    QQuickItem* focused = nullptr;
    for (int i = 0; i < 40 && !focused; ++i) {
        QTest::keyClick(panel, Qt::Key_Tab);
        settle();
        QQuickItem* item = panel->activeFocusItem();
        if (item && item->objectName().startsWith(QStringLiteral("tile_")))
            focused = item;
    }
    ASSERT_TRUE(focused) << "Tab never reached a tile";
    EXPECT_FALSE(help().isEmpty());
    EXPECT_EQ(help(), focused->property("helpText").toString());
    QQuickItem* mark = findIn(focused, QStringLiteral("focusMark"));
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->isVisible());

    // The focus leaves the tiles, and the help goes with it.
    panelItem(panel, QStringLiteral("instruction"))->forceActiveFocus();
    settle();
    EXPECT_EQ(help(), QString());
}

TEST_F(WritingToolsControllerTest, escapeClosesThePanel)
{
    controller->show();
    settle();
    ASSERT_TRUE(controller->isVisible());
    QTest::keyClick(controller->panel(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(controller->isVisible());
}

// A desktop that moves the panel away from the selection (sway centres it at every resize) is
// asked to put it back, a few times for one place and never while it stays there.
TEST_F(WritingToolsControllerTest, aPanelTheDesktopMovesIsAskedBackToItsPlace)
{
    controller->show();
    settle();
    ASSERT_TRUE(controller->isVisible());
    QWindow* panel = controller->panel();
    const QPoint place = panel->position();
    EXPECT_TRUE(workspace->placeRequests.empty());
    for (int move = 1; move <= PanelPlaceKeeper::mostRequests + 2; ++move) {
        panel->setPosition(QPoint(420 + move, 255));
        settle();
    }
    const std::vector<std::pair<QString, QPoint>> asked(
        PanelPlaceKeeper::mostRequests, { QStringLiteral("Writing tools"), place });
    EXPECT_EQ(workspace->placeRequests, asked);
    // Put back where it was placed, it asks nothing more.
    workspace->placeRequests.clear();
    panel->setPosition(place);
    settle();
    EXPECT_TRUE(workspace->placeRequests.empty());
}

// A focus lost as the panel comes up (a desktop handing it back to the window it had as the
// shortcut's key comes up) is asked back once; one lost later closes an idle panel.
TEST_F(WritingToolsControllerTest, losingTheFocusClosesOnlyIdlePhases)
{
    struct Case
    {
        const char* name;
        bool toResult;
        bool atOnce;
        bool closes;
    };
    const Case cases[] = {
        { "tools", false, false, true },
        { "result", true, false, false },
        { "tools, lost as it came up", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->close();
        controller->show();
        settle();
        ASSERT_TRUE(controller->isVisible());
        controller->panel()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
        if (c.toResult)
            controller->model()->choose(WritingTool::rewrite);
        if (!c.atOnce)
            clock.advance(1s);
        QWindow other;
        other.resize(50, 50);
        other.show();
        other.requestActivate();
        settle();
        EXPECT_EQ(!controller->isVisible(), c.closes);
        if (c.atOnce) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
            // Once only: the next loss closes it.
            other.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            settle();
            EXPECT_FALSE(controller->isVisible());
        }
    }
}

} // namespace
} // namespace lumavert
