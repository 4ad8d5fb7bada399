#include "app/dictation/DictationController.h"
#include "app/dictation/HudPill.h"
#include "app/library/QuickDraftController.h"
#include "app/meetings/MeetingCards.h"
#include "app/meetings/MeetingController.h"
#include "app/meetings/MeetingNotepad.h"
#include "app/meetings/MeetingNotesPanel.h"
#include "app/meetings/NotepadTranscriptModel.h"
#include "app/news/MeetingNewsServices.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/pill/PillHUDController.h"
#include "app/pill/PillModel.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "app/shell/AskWiring.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/VoiceMessageWiring.h"
#include "app/transcribe/VoiceMessagePanelController.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/FakeLiveSession.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/PrivateDataFolder.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSet>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class FakeServices final : public DictationCapture, public DictationTranscription
{
public:
    std::shared_ptr<AudioCapturing> makeEngine() override
    {
        auto engine = std::make_shared<test::FakeCaptureEngine>();
        AudioCaptureResult take;
        take.durationSeconds = 2;
        take.framesWritten = 32000;
        take.peakLevel = take.writtenPeakLevel = 0.7f;
        take.peakIsTrustworthy = true;
        for (int i = 0; i < 20; ++i)
            take.levels.push_back(i % 2 ? 0.05f : 0.6f);
        engine->stopResult = take;
        engines.push_back(engine);
        return engine;
    }
    std::shared_ptr<LiveTranscribing> makeLiveSession() override
    {
        live = std::make_shared<test::FakeLiveSession>();
        return live;
    }
    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override
    {
        return upload.transcribe(audioPath, durationSeconds, context, scope, cancel);
    }

    test::FakeTranscriptionService upload;
    std::vector<std::shared_ptr<test::FakeCaptureEngine>> engines;
    std::shared_ptr<test::FakeLiveSession> live;
};

// The launch as main() runs it, with the controller over fakes where no desktop is needed and
// the real windows and pill.
class AppDelegateStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        delegate.reset();
        settle();
    }

    void launch()
    {
        AppDelegate::Options options;
        options.claimInstance = [](const QStringList&) { return SingleInstance::Role::primary; };
        options.installBackends = [] {};
        options.clock = &clock;
        options.startUpdater = false;
        options.showStatusItem = false;
        {
            DictationController::Options o;
            o.services.capture = services;
            o.services.transcription = services;
            o.services.insertion = inserter;
            o.keyEvents = keys;
            o.makeNetworkMonitor = [] {
                return std::make_unique<FakeNetworkMonitor>(NetworkMonitor::PathStatus::satisfied);
            };
            o.historyPath = folder.filePath(QStringLiteral("history.sqlite"));
            o.apiKey = [this] {
                return apiKey ? std::optional(SecretBytes::fromUtf16(*apiKey)) : std::nullopt;
            };
            o.accessibilityTrusted = [] { return true; };
            o.microphoneAuthorized = [] { return true; };
            o.soundCues = false;
            o.clock = &clock;
            options.dictationOptions = std::move(o);
        }
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_TRUE(delegate->applicationWillFinishLaunching({}));
        delegate->applicationDidFinishLaunching();
        controller = delegate->dictation();
        settle();
    }

    static void settle()
    {
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    static bool shown(QQuickWindow* window) { return window && window->isVisible(); }

    test::PrivateDataFolder folder;
    FakeClock clock;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<test::FakeInserter> inserter = std::make_shared<test::FakeInserter>();
    std::shared_ptr<FakeKeyEvents> keys = std::make_shared<FakeKeyEvents>();
    std::optional<QString> apiKey;
    DictationController* controller = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateStartupTest, ANewUserSeesOnboardingAndFinishingItStartsTheTalkKey)
{
    launch();
    ASSERT_NE(delegate->dictationWindows()->onboarding(), nullptr);
    EXPECT_TRUE(shown(delegate->dictationWindows()->onboarding()->window()));
    EXPECT_EQ(delegate->dictationWindows()->mainWindow(), nullptr);
    EXPECT_FALSE(controller->engineActive());

    apiKey = QStringLiteral("AIza-test");
    delegate->dictationWindows()->onboarding()->model().finish();
    settle();
    EXPECT_TRUE(controller->engineActive());
}

TEST_F(AppDelegateStartupTest, ASetUpUserSeesTheMainWindowAndSettingsOpenIt)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    EXPECT_EQ(delegate->dictationWindows()->onboarding(), nullptr);
    ASSERT_NE(delegate->dictationWindows()->mainWindow(), nullptr);
    EXPECT_TRUE(shown(delegate->dictationWindows()->mainWindow()->window()));
    EXPECT_TRUE(controller->engineActive());

    // Settings have a window of their own.
    delegate->dictationWindows()->mainWindow()->window()->close();
    settle();
    delegate->urlCommands().parseURLCommand(QStringLiteral("lumavertmac://settings/privacy"));
    settle();
    EXPECT_TRUE(shown(SettingsWindowController::shared().window()));
    EXPECT_EQ(SettingsWindowController::shared().pane().tabName(), QStringLiteral("privacy"));
    EXPECT_FALSE(shown(delegate->dictationWindows()->mainWindow()->window()));
    if (auto* settings = SettingsWindowController::shared().window())
        settings->close();
    settle();

    // The main window's set-up entry brings onboarding back.
    delegate->dictationWindows()->mainWindow()->model().showSetup();
    settle();
    ASSERT_NE(delegate->dictationWindows()->onboarding(), nullptr);
    EXPECT_TRUE(shown(delegate->dictationWindows()->onboarding()->window()));
}

// The pages a window has the first time it shows, for each window that shows.
class FirstShows final : public QObject
{
public:
    FirstShows() { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstShows() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<QStringList> pages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_seen.contains(watched)
            && watched->property("pages").isValid()) {
            m_seen.insert(watched);
            pages.push_back(watched->property("pages").toMap().keys());
        }
        return false;
    }

private:
    QSet<QObject*> m_seen;
};

// A page given after the main window is made builds the shown section again: the launch gives
// them all first.
TEST_F(AppDelegateStartupTest, TheMainWindowFirstShowsWithEveryPageTheLaunchGives)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    FirstShows shows;
    launch();
    ASSERT_NE(delegate->dictationWindows()->mainWindow(), nullptr);
    ASSERT_EQ(shows.pages.size(), 1U);
    for (const char* page : { "dictation", "dictionary", "snippets", "insights",
             "dictationWeekPanel", "insightsModel" })
        EXPECT_TRUE(shows.pages.front().contains(QLatin1String(page))) << page;
}

// Nothing in the first seconds after a launch makes the quick draft's panel: the busy first
// seconds are left to what the launch needs.
TEST_F(AppDelegateStartupTest, TheQuickDraftIsMadeOnlyWhenAskedForNotWhenPanelsArePrepared)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    ASSERT_NE(delegate->quickDraft(), nullptr);
    EXPECT_EQ(delegate->quickDraft()->window(), nullptr);
    clock.advance(3100ms);
    settle();
    EXPECT_EQ(delegate->quickDraft()->window(), nullptr);
}

// The first seconds after a launch prepare no floating panel, the Ask panel's view included;
// the quiet after them prepares each.
TEST_F(AppDelegateStartupTest, NoPanelIsPreparedInTheFirstSecondsAfterALaunch)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    QuickDraftController* draft = delegate->quickDraft();
    VoiceMessageWiring* voice = delegate->voiceMessages();
    AskWiring* ask = delegate->askWiring();
    ASSERT_TRUE(draft && voice && ask);
    const auto prepared = [&] {
        return QStringList { draft->window() ? "quick draft" : "",
            voice->panel().panel() ? "voice message" : "", ask->isPanelPrepared() ? "ask" : "" }
            .join(u' ')
            .trimmed()
            .toStdString();
    };
    for (int second = 1; second <= 5; ++second) {
        clock.advance(1s);
        settle();
        EXPECT_EQ(prepared(), "") << second << " s after the launch";
    }
    for (int step = 0; step < 4; ++step) {
        clock.advance(2s);
        settle();
    }
    EXPECT_EQ(prepared(), "quick draft voice message ask");
}

// In the quiet after the launch's first seconds the floating panels are made and kept hidden,
// nothing shown and nothing taking the focus; their first shows bring up those same windows.
TEST_F(AppDelegateStartupTest, TheFloatingPanelsAreMadeHiddenAfterTheLaunchAndShownAsMade)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    QuickDraftController* draft = delegate->quickDraft();
    VoiceMessageWiring* voice = delegate->voiceMessages();
    ASSERT_TRUE(draft && voice);
    for (int step = 0; step < 4; ++step) {
        clock.advance(3s);
        settle();
    }
    QuickDraftWindow* draftWindow = draft->window();
    QWindow* voiceWindow = voice->panel().panel();
    ASSERT_TRUE(draftWindow && voiceWindow);
    for (QWindow* window : { static_cast<QWindow*>(draftWindow), voiceWindow }) {
        EXPECT_FALSE(window->isVisible()) << window->title().toStdString();
        EXPECT_NE(window->handle(), nullptr) << window->title().toStdString();
    }
    EXPECT_NE(QGuiApplication::focusWindow(), draftWindow);

    draft->toggle();
    settle();
    EXPECT_EQ(draft->window(), draftWindow);
    EXPECT_TRUE(draftWindow->isVisible());
    draft->putAway();
    voice->panel().show();
    settle();
    EXPECT_EQ(voice->panel().panel(), voiceWindow);
    EXPECT_TRUE(voiceWindow->isVisible());
    voice->panel().orderOut();
}

// The launched application draws its meeting cards, and "Add my notes" of the notes-on card puts
// the card away and opens the notepad.
TEST_F(AppDelegateStartupTest, TheMeetingCardIsDrawnAndItsNotesButtonOpensTheNotepad)
{
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    const std::shared_ptr<MeetingCardShowing> card = MeetingNewsServices::current().card;
    auto* cards = dynamic_cast<MeetingCardController*>(card.get());
    ASSERT_TRUE(cards);
    // The notepad opens only on a meeting: the last one recorded.
    MeetingNotepad* notepad = delegate->services().notepad();
    MeetingNotesPanel* panel = delegate->services().notesPanel();
    ASSERT_TRUE(notepad && panel);
    MeetingNotepad::State state;
    state.lastMeetingID = QUuid::createUuid();
    notepad->setState(state);
    card->show(MeetingCardShowing::Content::notesOn(), std::nullopt);
    settle();
    ASSERT_TRUE(cards->panel());
    EXPECT_TRUE(cards->panel()->isVisible());
    cards->addMyNotes();
    settle();
    EXPECT_FALSE(card->content());
    EXPECT_FALSE(cards->panel()->isVisible());
    EXPECT_TRUE(panel->isVisible());
    panel->hide();
}

// The notepad's tabs follow every change of a recording: nothing makes them until a notepad
// shows a meeting, and that first show hands them to its view, which keeps them after.
TEST_F(AppDelegateStartupTest, TheNotepadsTabsAreMadeOnlyWhenTheNotepadFirstShows)
{
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    MeetingNotepad* notepad = delegate->services().notepad();
    MeetingNotesPanel* panel = delegate->services().notesPanel();
    ASSERT_TRUE(notepad && panel);
    clock.advance(10s);
    settle();
    EXPECT_EQ(delegate->services().notepadTranscript(), nullptr);
    // Without a meeting the notepad does not show, nor make them.
    panel->show();
    settle();
    EXPECT_EQ(delegate->services().notepadTranscript(), nullptr);

    MeetingNotepad::State state;
    state.lastMeetingID = QUuid::createUuid();
    notepad->setState(state);
    const NotepadTranscriptModel* made = nullptr;
    for (int show = 0; show < 2; ++show) {
        panel->show();
        settle();
        ASSERT_TRUE(panel->view()) << show;
        const auto* transcript = delegate->services().notepadTranscript();
        ASSERT_NE(transcript, nullptr) << show;
        if (!made)
            made = transcript;
        EXPECT_EQ(transcript, made) << show;
        EXPECT_EQ(panel->view()->property("transcriptModel").value<QObject*>(), transcript) << show;
        EXPECT_NE(panel->view()->property("summaryModel").value<QObject*>(), nullptr) << show;
        panel->hide();
        settle();
    }
}

// The news of the launched application reaches its controller's pill: a meeting's failure and
// the words just learned show there, each for its time, the words kept for the pill's undo, and
// a meeting that starts opens the notepad when the setting says so.
TEST_F(AppDelegateStartupTest, NewsShowsInTheLaunchedPillAndAStartedMeetingOpensTheNotepad)
{
    SettingsStore().setHasCompletedOnboarding(true);
    launch();
    MeetingController* meetings = delegate->meetings();
    ASSERT_TRUE(meetings);
    ASSERT_NE(controller->pillHUD(), nullptr);
    PillModel& pill = controller->pillHUD()->model();
    using Event = MeetingControlling::Event;

    emit meetings->happened({ Event::StartFailed { QStringLiteral("No microphone here") } });
    settle();
    EXPECT_EQ(pill.kind(), PillState::Kind::notice);
    EXPECT_EQ(pill.message(), QStringLiteral("No microphone here"));
    clock.advance(7s);
    settle();
    EXPECT_NE(pill.kind(), PillState::Kind::notice);

    const QStringList words { QStringLiteral("Kubernetes") };
    controller->showLearnedWords(words);
    settle();
    EXPECT_EQ(pill.kind(), PillState::Kind::notice);
    EXPECT_EQ(pill.message(), QStringLiteral("Added \u201cKubernetes\u201d to Words"));
    EXPECT_EQ(controller->lastLearnedWords(), words);
    clock.advance(7s);
    settle();
    EXPECT_NE(pill.kind(), PillState::Kind::notice);

    // The notepad opens only on a meeting: the last one recorded.
    MeetingNotepad* notepad = delegate->services().notepad();
    MeetingNotesPanel* panel = delegate->services().notesPanel();
    ASSERT_TRUE(notepad && panel);
    MeetingNotepad::State state;
    state.lastMeetingID = QUuid::createUuid();
    notepad->setState(state);
    for (const bool opens : { false, true }) {
        SettingsStore().setMeetingOpensNotepad(opens);
        emit meetings->happened({ Event::Started {} });
        settle();
        EXPECT_EQ(panel->isVisible(), opens) << opens;
        panel->hide();
    }
}

TEST_F(AppDelegateStartupTest, TheTalkKeyOnOnboardingsKeyStepIsPracticeShownAsHeld)
{
    launch();
    ASSERT_NE(delegate->dictationWindows()->onboarding(), nullptr);
    OnboardingModel& model = delegate->dictationWindows()->onboarding()->model();
    model.setStep(OnboardingStep::talkKey);
    controller->handle(HotkeyIntent::begin);
    settle();
    EXPECT_TRUE(model.talkKeyHeld());
    EXPECT_EQ(controller->coordinator().state().kind(), DictationState::Kind::idle);
    controller->handle(HotkeyIntent::finalize);
    settle();
    EXPECT_FALSE(model.talkKeyHeld());
}

TEST_F(AppDelegateStartupTest, ThePillFollowsEachStateOfADictation)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    services->upload.holdCalls = true;
    services->upload.script.push_back(
        test::FakeTranscriptionService::success(QStringLiteral("hello"), QStringLiteral("Hello.")));
    launch();
    ASSERT_NE(controller->pillHUD(), nullptr);
    PillModel& pill = controller->pillHUD()->model();
    EXPECT_FALSE(pill.isActive());

    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    settle();
    EXPECT_EQ(pill.kind(), PillState::Kind::listening);

    clock.advance(800ms);
    keys->releaseModifier(keyCode(HotkeyKey::rightControl));
    ASSERT_TRUE(test::spinUntil([&] { return services->upload.hasHeldCall(); }, 3000));
    EXPECT_EQ(pill.kind(), PillState::Kind::processing);

    services->upload.release();
    ASSERT_TRUE(
        test::spinUntil([&] { return controller->coordinator().state().isTerminal(); }, 3000));
    settle();
    EXPECT_FALSE(pill.isActive());
    ASSERT_EQ(inserter->calls.size(), 1u);
}

// The pill's window is mapped whenever the pill draws something, and at rest only when the
// user asked for the resting bar.
TEST_F(AppDelegateStartupTest, ThePillWindowIsOnScreenInEveryStateButHidden)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    for (const bool alwaysShown : { false, true }) {
        SCOPED_TRACE(alwaysShown ? "always show the bar" : "hidden at rest");
        SettingsStore().setShowIdleIndicator(alwaysShown);
        services->upload.holdCalls = true;
        services->upload.script.push_back(test::FakeTranscriptionService::success(
            QStringLiteral("hello"), QStringLiteral("Hello.")));
        launch();
        ASSERT_NE(controller->pillHUD(), nullptr);
        PillHUDController& hud = *controller->pillHUD();
        const auto onScreen = [&] { return hud.panel() && hud.panel()->isVisible(); };
        // The launch opened the main window, which the pill waits for.
        ASSERT_TRUE(test::spinUntil([&] { return hud.isOrderedFront(); }, 10000));
        settle();
        EXPECT_EQ(onScreen(), alwaysShown) << "at rest after the start";

        keys->pressModifier(keyCode(HotkeyKey::rightControl));
        settle();
        EXPECT_EQ(hud.model().kind(), PillState::Kind::listening);
        EXPECT_TRUE(onScreen()) << "listening";

        clock.advance(800ms);
        keys->releaseModifier(keyCode(HotkeyKey::rightControl));
        ASSERT_TRUE(test::spinUntil([&] { return services->upload.hasHeldCall(); }, 3000));
        EXPECT_TRUE(onScreen()) << "processing";
        services->upload.release();
        ASSERT_TRUE(
            test::spinUntil([&] { return controller->coordinator().state().isTerminal(); }, 3000));
        settle();
        clock.advance(10s);
        settle();
        EXPECT_EQ(onScreen(), alwaysShown) << "at rest after the dictation";

        // News, and the rest after it.
        controller->showNotice(QStringLiteral("2 queued dictations are ready."));
        settle();
        EXPECT_TRUE(onScreen()) << "a notice";
        clock.advance(4s);
        settle();
        EXPECT_EQ(onScreen(), alwaysShown) << "at rest after the notice";

        // The setting takes effect at once.
        SettingsStore().setShowIdleIndicator(!alwaysShown);
        EXPECT_TRUE(test::spinUntil([&] { return onScreen() == !alwaysShown; }, 3000))
            << "after the setting changed";

        delegate.reset();
        settle();
        test::freshDefaults();
        SettingsStore().setHasCompletedOnboarding(true);
    }
}

// The pill hears a dictation's start before the rest of the application does, and has drawn its
// listening frame by then: the cue, the media pause and the status item come after it.
TEST_F(AppDelegateStartupTest, ThePillHasDrawnTheKeyDownWhenTheRestOfTheStartHearsIt)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    SettingsStore().setShowIdleIndicator(true);
    launch();
    ASSERT_NE(controller->pillHUD(), nullptr);
    PillHUDController& hud = *controller->pillHUD();
    ASSERT_TRUE(test::spinUntil(
        [&] { return hud.isOrderedFront() && hud.panel() && hud.panel()->isExposed(); }, 10000));
    settle();
    int frames = 0;
    QObject::connect(hud.panel(), &QQuickWindow::frameSwapped, hud.panel(), [&] { ++frames; });
    std::optional<std::pair<PillState::Kind, int>> seen;
    DictationCoordinator& coordinator = controller->coordinator();
    QObject::connect(&coordinator, &DictationCoordinator::stateChanged, &hud, [&] {
        if (!seen && coordinator.state().kind() == DictationState::Kind::warming)
            seen = std::pair(hud.model().kind(), frames);
    });

    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    ASSERT_TRUE(test::spinUntil([&] { return seen.has_value(); }, 3000));
    EXPECT_EQ(seen->first, PillState::Kind::listening);
    EXPECT_GE(seen->second, 1);
    keys->releaseModifier(keyCode(HotkeyKey::rightControl));
    settle();
}

// What a recording shows as it goes: the level, the time, the words heard so far, the locked
// look and the hints meant for the user, each back to the recording's pill after its time.
TEST_F(AppDelegateStartupTest, ThePillShowsTheRecordingsLiveValuesAndHints)
{
    apiKey = QStringLiteral("AIza-test");
    SettingsStore().setHasCompletedOnboarding(true);
    SettingsStore().setLiveTranscription(true);
    launch();
    ASSERT_NE(controller->pillHUD(), nullptr);
    PillModel& pill = controller->pillHUD()->model();

    // A short tap teaches the hold, each time.
    for (int tap = 0; tap < 2; ++tap) {
        controller->handle(HotkeyIntent::shortTapHint);
        settle();
        EXPECT_EQ(pill.kind(), PillState::Kind::notice) << "tap " << tap;
        EXPECT_TRUE(pill.message().startsWith(QStringLiteral("Hold to talk")))
            << pill.message().toStdString();
        clock.advance(3500ms);
        settle();
        EXPECT_NE(pill.kind(), PillState::Kind::notice) << "the hint stays after its time";
    }

    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    ASSERT_FALSE(services->engines.empty());
    EXPECT_EQ(pill.state(), PillState::listening(true)) << "a locked recording has its stop button";

    for (const float level : { 0.6f, 0.1f, 0.8f }) {
        services->engines.back()->level(level);
        settle();
        EXPECT_FLOAT_EQ(pill.level(), level);
    }

    clock.advance(1600ms);
    settle();
    EXPECT_GE(pill.elapsed(), 1.5) << "the hands-free timer counts";

    ASSERT_TRUE(services->live);
    ASSERT_TRUE(test::spinUntil([&] { return services->live->hasPartialHandler(); }, 3000));
    services->live->partial(QStringLiteral("ship it on fri"));
    settle();
    EXPECT_EQ(pill.partial(), QStringLiteral("ship it on fri"));

    // The one-minute warning covers the recording for its time, then the recording is back.
    clock.advance(std::chrono::seconds(29 * 60));
    settle();
    EXPECT_EQ(pill.state(), PillState::notice(QStringLiteral("One minute left — 30-minute limit")));
    clock.advance(3500ms);
    settle();
    EXPECT_EQ(pill.state(), PillState::listening(true));

    controller->coordinator().cancel(std::nullopt);
    settle();
    EXPECT_FALSE(pill.isActive());
}

// What the controller asks of the pill, as the pill's model then holds it.
TEST(HudPillTest, EachRequestBecomesThePillsOwnState)
{
    struct Case
    {
        DictationPill::State state;
        QString text;
        std::optional<PillAction> action;
        PillState::Kind kind;
        bool active;
    };
    const Case cases[] = {
        { DictationPill::State::recording, {}, std::nullopt, PillState::Kind::listening, true },
        { DictationPill::State::handsFree, {}, std::nullopt, PillState::Kind::listening, true },
        { DictationPill::State::working, {}, std::nullopt, PillState::Kind::processing, true },
        { DictationPill::State::notice, QStringLiteral("Copied <b>only</b>"), PillAction::apiKey,
            PillState::Kind::notice, false },
        { DictationPill::State::error, QStringLiteral("No microphone"), std::nullopt,
            PillState::Kind::error, false },
        { DictationPill::State::idleDot, {}, std::nullopt, PillState::Kind::idleDot, false },
    };
    PillHUDController hud;
    std::vector<DictationPill::StatusItem> items;
    HudPill pill(hud);
    QObject::connect(&pill, &HudPill::statusItemChanged,
        [&](DictationPill::StatusItem item) { items.push_back(item); });
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        pill.show(c.state, c.text, c.action);
        EXPECT_EQ(hud.model().kind(), c.kind);
        EXPECT_EQ(hud.model().isActive(), c.active);
        EXPECT_EQ(hud.model().message(), c.text);
        EXPECT_EQ(hud.model().action(), c.action);
    }
    pill.setStatusItem(DictationPill::StatusItem::attention);
    EXPECT_EQ(items, std::vector { DictationPill::StatusItem::attention });
}

} // namespace
} // namespace lumavert
