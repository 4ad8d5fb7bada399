#include "app/dictation/DictationController.h"
#include "app/dictation/DictationShortcuts.h"
#include "app/dictation/LastPaste.h"
#include "app/dictation/VoiceEntries.h"
#include "app/news/InsightsModel.h"

#include "app/context/CorrectionWatcher.h"
#include "app/context/WindowNames.h"
#include "app/dictation/DictationHistory.h"
#include "app/dictation/KeyboardShortcuts.h"
#include "app/dictation/LumavertPause.h"
#include "app/dictation/MicSwitcher.h"
#include "app/dictation/MusicQuieter.h"
#include "app/pill/RestingPill.h"
#include "app/settings/SettingsValues.h"
#include "app/shell/AppServices.h"
#include "app/shell/UrlCommands.h"
#include "app/ui/TalkKeyState.h"
#include "core/finishing/LearningLedger.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/RetryQueue.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/insights/WritingToolsLog.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeAudioOutputs.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalShortcuts.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakePowerState.h"
#include "platform/fake/FakeProcessAudio.h"
#include "platform/fake/FakeSpellChecker.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/PrivateDataFolder.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using test::FakeCaptureEngine;
using test::FakeInserter;
using test::FakeTranscriptionService;

// Every pill and status-item change, in order.
class RecordingPill final : public DictationPill
{
public:
    struct Shown
    {
        State state;
        QString text;
        std::optional<PillAction> action;
    };

    void show(State state, const QString& text, std::optional<PillAction> action) override
    {
        shown.push_back({ state, text, action });
    }
    void setStatusItem(StatusItem state) override { statusItems.push_back(state); }
    // How many states had been shown when the pill was put on screen, once for each time.
    void present() override { presentedAfter.push_back(shown.size()); }
    void showMeeting(const QDateTime& since) override
    {
        meetingSince.push_back(since);
        shown.push_back({ State::idleDot, QStringLiteral("meeting"), std::nullopt });
    }

    const Shown& last() const { return shown.back(); }
    std::optional<Shown> lastNotice() const
    {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->state == State::notice || it->state == State::error)
                return *it;
        return std::nullopt;
    }

    std::vector<Shown> shown;
    std::vector<std::size_t> presentedAfter;
    std::vector<StatusItem> statusItems;
    std::vector<QDateTime> meetingSince;
};

// A fresh fake engine per dictation answering a scripted take; the upload from a script.
class FakeServices final : public DictationCapture, public DictationTranscription
{
public:
    std::shared_ptr<AudioCapturing> makeEngine() override
    {
        auto engine = std::make_shared<FakeCaptureEngine>();
        engine->stopResult = nextTake;
        engines.push_back(engine);
        return engine;
    }
    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override
    {
        return upload.transcribe(audioPath, durationSeconds, context, scope, cancel);
    }
    QCoro::Task<std::optional<OnDeviceTranscript>> transcribeOnDevice(QString) override
    {
        co_return onDevice;
    }

    AudioCaptureResult nextTake;
    FakeTranscriptionService upload;
    // What on-device speech hears; none: it is unavailable.
    std::optional<OnDeviceTranscript> onDevice;
    std::vector<std::shared_ptr<FakeCaptureEngine>> engines;
};

AudioCaptureResult speechTake(double seconds)
{
    AudioCaptureResult take;
    take.durationSeconds = seconds;
    take.framesWritten = qint64(seconds * 16000);
    take.peakLevel = 0.7f;
    take.writtenPeakLevel = 0.7f;
    take.peakIsTrustworthy = true;
    for (int i = 0; i < std::max(1, int(seconds * 10)); ++i)
        take.levels.push_back(i % 2 ? 0.05f : 0.6f);
    return take;
}

// A microphone that delivers nothing but zeros.
AudioCaptureResult deadTake(double seconds)
{
    AudioCaptureResult take = speechTake(seconds);
    take.peakLevel = 0;
    take.writtenPeakLevel = 0;
    std::fill(take.levels.begin(), take.levels.end(), 0.0f);
    return take;
}

// A finishing step that gives the transcript back unchanged, as a rejected model reply does.
class PassThroughFinishing final : public DictationFinishing
{
public:
    QCoro::Task<FinishResult> finish(
        QString text, FinishingPlan, DictationContext, SendScope) override
    {
        finished.append(text);
        co_return FinishResult::failed(QStringLiteral("rejected"));
    }
    double finishingDeadline(int) override { return 4; }

    QStringList finished;
};

// A finishing step that answers a fixed text.
class FixedFinishing final : public DictationFinishing
{
public:
    explicit FixedFinishing(QString text)
        : m_text(std::move(text))
    {
    }
    QCoro::Task<FinishResult> finish(QString, FinishingPlan, DictationContext, SendScope) override
    {
        co_return FinishResult::finished(m_text);
    }
    double finishingDeadline(int) override { return 4; }

private:
    QString m_text;
};

// Types into a fake field through accessibility, leaving the receipt the landing reads.
class FieldInserter final : public TextInserting
{
public:
    FieldInserter(FakeAccessibility& accessibility, Accessibility::Element field, Clock& clock)
        : m_accessibility(accessibility)
        , m_field(std::move(field))
        , m_clock(clock)
    {
    }
    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext) override
    {
        const QString before = m_accessibility.node(m_field).value.value_or(QString());
        m_accessibility.setSelectedText(m_field, text, std::chrono::milliseconds(100));
        AccessibleTextInserter::lastReceipt() = AccessibleTextInserter::Receipt { m_field, 41,
            before, m_accessibility.node(m_field).value.value_or(QString()), m_clock.now() };
        co_return InsertionOutcome::inserted;
    }

private:
    FakeAccessibility& m_accessibility;
    Accessibility::Element m_field;
    Clock& m_clock;
};

// A desktop with no readable window, that remembers which process it watches.
class BlankWindowTree final : public WindowTree
{
public:
    std::optional<Element> application(qint32, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedWindow(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedElement(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> parent(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Attributes> attributes(const Element&, Timeout) override { return std::nullopt; }
    void watchFocus(qint32 pid) override { watchedPid = pid; }

    qint32 watchedPid = 0;
};

// Types at the end of a field the correction watcher can read, leaving the receipt it follows.
class ReadableFieldInserter final : public TextInserting
{
public:
    ReadableFieldInserter(FakeAccessibilityReader& reader, Clock& clock)
        : m_reader(reader)
        , m_clock(clock)
    {
    }
    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext) override
    {
        const auto field = FakeAccessibilityReader::element(QStringLiteral("field"));
        const QString before
            = m_reader.text(field, 0, -1, std::chrono::milliseconds(100)).value_or(QString());
        m_reader.changeText(QStringLiteral("field"), before + text);
        AccessibleTextInserter::lastReceipt()
            = AccessibleTextInserter::Receipt { field, 41, before, before + text, m_clock.now() };
        co_return InsertionOutcome::inserted;
    }

private:
    FakeAccessibilityReader& m_reader;
    Clock& m_clock;
};

// Each answer is no unless the test says otherwise.
// A voice agent that answers every request with its script.
class ScriptedAgent final : public DictationAgent
{
public:
    std::function<QCoro::Task<AgentOutcome>(QString spoken)> run;
    // What the request leaves for the landing.
    AgentLandingFacts facts;

    QCoro::Task<AgentOutcome> agentCommand(
        QString spoken, DictationContext, QString, SendScope, CancelToken) override
    {
        co_return co_await run(spoken);
    }
    AgentLandingFacts takeLandingFacts() override { return std::exchange(facts, {}); }
};

class FakeNeighbours final : public DictationNeighbours
{
public:
    std::function<bool()> onboarding;
    std::function<bool()> writingTools;
    std::function<bool()> inCall;
    std::function<QCoro::Task<FormUndo>()> formFill;
    bool recording = false;

    bool onboardingAtTalkKey() override { return onboarding && onboarding(); }
    bool writingToolsTakeTalkKey() override { return writingTools && writingTools(); }
    bool meetingRecording() override { return recording; }
    bool callInProgress() override { return inCall && inCall(); }
    QCoro::Task<FormUndo> undoFormFill() override
    {
        if (!formFill)
            co_return FormUndo { 0, 0, true };
        const auto run = formFill;
        co_return co_await run();
    }
};

class DictationControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        services = std::make_shared<FakeServices>();
        services->nextTake = speechTake(2.0);
        inserter = std::make_shared<FakeInserter>();
        pill = std::make_shared<RecordingPill>();
        keys = std::make_shared<FakeKeyEvents>();
        // Sessions of earlier tests would be recovered at launch.
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        TalkKeyState::shared().setKeyboardHeard(true);
        controller.reset();
        settle();
        if (musicQuieter)
            musicQuieter->waitForDone();
        GlobalShortcuts::install(previousShortcuts);
        TalkKeyState::shared().setUnavailable(false);
        TalkKeyState::shared().setPressOnly(false);
    }

    AppServices root;
    FakeNeighbours neighbours;

    DictationController& make(bool openMain = false)
    {
        DictationController::Options options;
        options.services.capture = services;
        options.services.transcription = services;
        options.services.insertion = insertion ? insertion : inserter;
        options.pill = pill;
        options.keyEvents = keys;
        options.makeNetworkMonitor = [this] {
            auto monitor
                = std::make_unique<FakeNetworkMonitor>(NetworkMonitor::PathStatus::satisfied);
            monitors.push_back(monitor.get());
            return monitor;
        };
        options.historyPath = folder.filePath(QStringLiteral("history.sqlite"));
        options.apiKey = [this] {
            ++keyReads;
            return apiKey ? std::optional(SecretBytes::fromUtf16(*apiKey)) : std::nullopt;
        };
        options.accessibilityTrusted = [this] { return trusted; };
        options.microphoneAuthorized = [this] { return microphone; };
        options.soundCues = false;
        options.clock = &clock;
        options.services.finishing = finisher ? finisher : finishing;
        options.services.agent = agent;
        options.workspace = workspace;
        options.accessibility = accessibility;
        options.keys = synthesizer;
        options.ownPID = ownPID;
        if (!windowNames) {
            WindowNames::Dependencies names;
            names.tree = windowTree;
            names.workspace = workspace;
            names.defaults = std::make_shared<InMemoryUserDefaults>();
            names.clock = &clock;
            names.ownPid = ownPID;
            windowNames = std::make_unique<WindowNames>(std::move(names));
        }
        options.windowNames = windowNames.get();
        if (!shortcuts) {
            previousShortcuts = GlobalShortcuts::current();
            GlobalShortcuts::install(globalShortcuts);
            shortcuts = std::make_unique<KeyboardShortcuts>(shortcutDefaults);
        }
        options.shortcuts = shortcuts.get();
        if (!micSwitcher)
            micSwitcher = std::make_unique<MicSwitcher>(
                MicSwitcher::Services { micDevices, power, processes, &clock, ownPID });
        options.micSwitcher = micSwitcher.get();
        if (!musicQuieter)
            musicQuieter = std::make_unique<MusicQuieter>(MusicQuieter::Services {
                outputs, processes, UserDefaults::standard(), &clock, ownPID });
        options.musicQuieter = musicQuieter.get();
        if (!watcher) {
            CorrectionWatcher::Dependencies learning;
            learning.reader = reader;
            learning.spelling = spelling;
            learning.clock = &clock;
            learning.languages = { QStringLiteral("en-US") };
            watcher = std::make_unique<CorrectionWatcher>(std::move(learning));
        }
        options.correctionWatcher = watcher.get();
        options.learningModel = [this] { return learningModel; };
        controller = std::make_unique<DictationController>(root.dictation(std::move(options)));
        QObject::connect(controller.get(), &DictationController::earconPlayed,
            [this](DictationController::Earcon e) { earcons.push_back(e); });
        root.keepHistory(*controller);
        root.tellNews(*controller);
        dictationShortcuts = &root.bindShortcuts(*controller);
        voiceEntries = &root.voiceEntries(*controller);
        root.surroundAudio(*controller);
        root.keepLandings(*controller);
        lastPaste = &root.pasteAgain(*controller);
        root.tellSettingChanges(*controller);
        QObject::connect(controller.get(), &DictationController::systemSettingsRequested,
            [this](SystemSettingsPane::Pane pane) { panes.push_back(pane); });
        QObject::connect(controller.get(), &DictationController::onboardingRequested,
            [this] { ++onboardingShown; });
        QObject::connect(controller.get(), &DictationController::mainRequested,
            [this](MainSection section) { opened.push_back(section); });
        controller->setNeighbours(&neighbours);
        QObject::connect(controller.get(), &DictationController::statusChanged,
            [this](const QString& line) { statusLines.push_back(line); });
        controller->start(openMain);
        // The launch's recovery scan, then the retry queue's first drain.
        test::spinUntil([this] { return !monitors.empty() && monitors.back()->isStarted(); }, 3000);
        settle();
        return *controller;
    }

    static void settle()
    {
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settle();
    }

    // The talk key down and up, as the key tap reports it.
    void dictate()
    {
        keys->pressModifier(keyCode(HotkeyKey::rightControl));
        settle();
        advance(800ms);
        keys->releaseModifier(keyCode(HotkeyKey::rightControl));
        settle();
        test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
        settle();
    }

    DictationState::Kind state() const { return controller->coordinator().state().kind(); }

    test::PrivateDataFolder folder;
    FakeClock clock;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<FakeInserter> inserter;
    std::shared_ptr<RecordingPill> pill;
    std::shared_ptr<FakeKeyEvents> keys;
    DictationShortcuts* dictationShortcuts = nullptr;
    VoiceEntries* voiceEntries = nullptr;
    LastPaste* lastPaste = nullptr;
    std::optional<QString> apiKey = QStringLiteral("AIza-test");
    // How often the keyring was asked.
    int keyReads = 0;
    bool trusted = true;
    bool microphone = true;
    std::vector<DictationController::Earcon> earcons;
    int onboardingShown = 0;
    std::vector<MainSection> opened;
    std::vector<QString> statusLines;
    std::vector<FakeNetworkMonitor*> monitors;
    std::shared_ptr<PassThroughFinishing> finishing = std::make_shared<PassThroughFinishing>();
    // Set before make(): the voice agent (none: no agent requests).
    std::shared_ptr<DictationAgent> agent;
    // Set before make(): replace the two above.
    std::shared_ptr<DictationFinishing> finisher;
    std::shared_ptr<TextInserting> insertion;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeKeySynthesizer> synthesizer = std::make_shared<FakeKeySynthesizer>();
    static constexpr qint32 ownPID = 7;
    std::vector<SystemSettingsPane::Pane> panes;
    std::shared_ptr<BlankWindowTree> windowTree = std::make_shared<BlankWindowTree>();
    std::unique_ptr<WindowNames> windowNames;
    std::shared_ptr<FakeGlobalShortcuts> globalShortcuts = std::make_shared<FakeGlobalShortcuts>();
    std::shared_ptr<GlobalShortcuts> previousShortcuts;
    std::shared_ptr<UserDefaults> shortcutDefaults = std::make_shared<InMemoryUserDefaults>();
    std::unique_ptr<KeyboardShortcuts> shortcuts;
    std::shared_ptr<FakeAudioDevices> micDevices = std::make_shared<FakeAudioDevices>();
    std::shared_ptr<FakePowerState> power = std::make_shared<FakePowerState>();
    std::shared_ptr<FakeProcessAudio> processes = std::make_shared<FakeProcessAudio>();
    std::shared_ptr<FakeAudioOutputs> outputs = std::make_shared<FakeAudioOutputs>();
    std::unique_ptr<MicSwitcher> micSwitcher;
    std::unique_ptr<MusicQuieter> musicQuieter;
    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeSpellChecker> spelling = std::make_shared<FakeSpellChecker>();
    std::unique_ptr<CorrectionWatcher> watcher;
    // None: the spelling judgement alone decides which corrections are words.
    std::shared_ptr<TextModel> learningModel;
    std::unique_ptr<DictationController> controller;
};

TEST_F(DictationControllerTest, firstScreenChoosesBetweenOnboardingAndTheTalkKey)
{
    struct Case
    {
        const char* name;
        bool key;
        bool onboarded;
        bool trusted;
        bool userLaunch;
        bool expectOnboarding;
        bool expectTap;
        bool expectMain;
        // Else held until the main window has drawn.
        bool expectPillAtOnce;
    };
    const Case cases[] = {
        { "new user with every permission", false, false, true, true, true, false, false, true },
        { "ready, launched by the user", true, false, true, true, false, true, true, false },
        { "ready, started at login", true, true, true, false, false, true, false, true },
        { "key but accessibility off", true, true, false, true, true, false, false, true },
        { "onboarded without a key", false, true, true, true, false, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(c.onboarded, QStringLiteral("hasCompletedOnboarding"));
        apiKey = c.key ? std::optional(QStringLiteral("AIza-test")) : std::nullopt;
        trusted = c.trusted;
        onboardingShown = 0;
        opened.clear();
        statusLines.clear();
        keys = std::make_shared<FakeKeyEvents>();
        pill = std::make_shared<RecordingPill>();
        controller.reset();
        monitors.clear();
        make(c.userLaunch);
        EXPECT_EQ(pill->presentedAfter.size(), c.expectPillAtOnce ? 1u : 0u);
        EXPECT_EQ(onboardingShown > 0, c.expectOnboarding);
        EXPECT_EQ(keys->isStarted(), c.expectTap);
        EXPECT_EQ(controller->engineActive(), c.expectTap);
        EXPECT_EQ(!opened.empty(), c.expectMain);
        if (!c.trusted) {
            ASSERT_FALSE(statusLines.empty());
            EXPECT_TRUE(statusLines.back().contains(QStringLiteral("Accessibility")));
        }
    }
}

// The pill held for the main window goes on screen once: when the window has drawn, or
// before the first thing it shows when that comes first, as a press does.
TEST_F(DictationControllerTest, aPillHeldForTheMainWindowShowsOnceAndNeverAfterWhatItShows)
{
    for (const bool pressFirst : { false, true }) {
        SCOPED_TRACE(pressFirst ? "a press before the window drew" : "the window drew first");
        test::freshDefaults();
        SettingsStore().setHasCompletedOnboarding(true);
        keys = std::make_shared<FakeKeyEvents>();
        pill = std::make_shared<RecordingPill>();
        controller.reset();
        monitors.clear();
        make(true);
        ASSERT_TRUE(pill->presentedAfter.empty());
        const std::size_t shownAtRest = pill->shown.size();
        if (pressFirst) {
            keys->pressModifier(keyCode(HotkeyKey::rightControl));
            settle();
            EXPECT_EQ(state(), DictationState::Kind::recording);
        }
        controller->presentHeldPill();
        ASSERT_EQ(pill->presentedAfter.size(), 1u);
        EXPECT_EQ(pill->presentedAfter.front(), shownAtRest);
        if (pressFirst) {
            EXPECT_EQ(pill->last().state, DictationPill::State::recording);
        }
        controller->presentHeldPill();
        EXPECT_EQ(pill->presentedAfter.size(), 1u);
        if (pressFirst) {
            controller->coordinator().cancel(std::nullopt);
            keys->releaseModifier(keyCode(HotkeyKey::rightControl));
            settle();
        }
    }
}

// A person's launch draws the main window before the keyring is asked; the readiness line,
// the status icon and the warm engines follow once it has drawn. At login nothing waits.
TEST_F(DictationControllerTest, theKeyringIsAskedOnlyOnceTheMainWindowHasDrawn)
{
    using Item = DictationPill::StatusItem;
    struct Case
    {
        const char* name;
        bool userLaunch;
        bool key;
        QString line;
        Item item;
    };
    const QString ready = QStringLiteral("Ready — hold Right Ctrl to dictate");
    const QString noKey = QStringLiteral("Add your Gemini API key in Settings");
    const Case cases[] = {
        { "launched by the user", true, true, ready, Item::idle },
        { "launched by the user, no key", true, false, noKey, Item::attention },
        { "started at login", false, true, ready, Item::idle },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().setHasCompletedOnboarding(true);
        apiKey = c.key ? std::optional(QStringLiteral("AIza-test")) : std::nullopt;
        keys = std::make_shared<FakeKeyEvents>();
        pill = std::make_shared<RecordingPill>();
        statusLines.clear();
        controller.reset();
        monitors.clear();
        keyReads = 0;
        make(c.userLaunch);
        int readySignals = 0;
        QObject::connect(controller.get(), &DictationController::talkKeyReady,
            [&readySignals] { ++readySignals; });
        EXPECT_TRUE(keys->isStarted());
        if (c.userLaunch) {
            EXPECT_EQ(keyReads, 0);
            EXPECT_TRUE(pill->statusItems.empty());
            controller->presentHeldPill();
        }
        EXPECT_GE(keyReads, 1);
        ASSERT_FALSE(statusLines.empty());
        EXPECT_EQ(statusLines.back(), c.line);
        ASSERT_FALSE(pill->statusItems.empty());
        EXPECT_EQ(pill->statusItems.back(), c.item);
        if (c.userLaunch) {
            EXPECT_EQ(readySignals, c.key ? 1 : 0);
            // Asked once: the pill held no longer.
            const int reads = keyReads;
            controller->presentHeldPill();
            EXPECT_EQ(keyReads, reads);
        }
    }
}

TEST_F(DictationControllerTest, theReadinessLineNamesWhatIsMissingAndRaisesTheAttentionIcon)
{
    using Item = DictationPill::StatusItem;
    struct Case
    {
        const char* name;
        bool key;
        bool trusted;
        bool microphone;
        QString line;
        Item item;
    };
    const Case cases[] = {
        { "everything in place", true, true, true,
            QStringLiteral("Ready — hold Right Ctrl to dictate"), Item::idle },
        { "no key stored", false, true, true, QStringLiteral("Add your Gemini API key in Settings"),
            Item::attention },
        { "no microphone access", true, true, false,
            QStringLiteral("Allow microphone access in system settings to dictate"),
            Item::attention },
        { "no accessibility", true, false, true,
            QStringLiteral(
                "Allow Lumavert under system settings → Accessibility to enable the talk key"),
            Item::attention },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
        apiKey = c.key ? std::optional(QStringLiteral("AIza-test")) : std::nullopt;
        trusted = c.trusted;
        microphone = c.microphone;
        statusLines.clear();
        pill->statusItems.clear();
        keys = std::make_shared<FakeKeyEvents>();
        controller.reset();
        monitors.clear();
        make();
        ASSERT_FALSE(statusLines.empty());
        EXPECT_EQ(statusLines.back(), c.line);
        ASSERT_FALSE(pill->statusItems.empty());
        EXPECT_EQ(pill->statusItems.back(), c.item);
    }
}

TEST_F(DictationControllerTest, theMigrationNoticesAreShownOnceWhenTheTalkKeyRuns)
{
    const auto defaults = UserDefaults::standard();
    defaults->set(QStringLiteral("shouldAnnounceSmartRestored"), true);
    defaults->set(QStringLiteral("shouldAnnounceExactWords"), true);
    make();

    const QString smart = QStringLiteral(
        "Smart transcription is back on — the model does the formatting itself now.");
    const QString exact = QStringLiteral(
        "Text now comes out as Exact words. Choose Clean in Settings to drop fillers again.");
    std::vector<QString> notices;
    for (const auto& shown : pill->shown) {
        if (shown.state == DictationPill::State::notice)
            notices.push_back(shown.text);
    }
    EXPECT_EQ(notices, (std::vector { smart, exact }));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("shouldAnnounceSmartRestored")).has_value());
    EXPECT_FALSE(defaults->boolean(QStringLiteral("shouldAnnounceExactWords")).has_value());

    // Offered once: the next launch says nothing.
    pill->shown.clear();
    controller.reset();
    monitors.clear();
    make();
    for (const auto& shown : pill->shown)
        EXPECT_NE(shown.state, DictationPill::State::notice) << shown.text.toStdString();
}

TEST_F(DictationControllerTest, theWindowNamesAreFollowedOnlyWhileTheControllerLives)
{
    workspace->add({ 4242, QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail") });
    workspace->setFrontmost(4242);
    make();
    // The names are followed from the warm-up on, the frontmost mail window among them.
    EXPECT_TRUE(windowNames->isFollowing());
    EXPECT_EQ(windowTree->watchedPid, 4242);

    controller.reset();
    settle();
    EXPECT_FALSE(windowNames->isFollowing());
    EXPECT_EQ(windowTree->watchedPid, 0);
    // Nothing of the controller is left waiting on the clock.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(DictationControllerTest, talkKeyIntentsReachTheCoordinatorOnTheMainThreadInOrder)
{
    make();
    // Emitted as the tap's thread does: nothing happens until the main loop runs.
    emit controller->intentArrived(HotkeyIntent::begin);
    emit controller->intentArrived(HotkeyIntent::cancel);
    EXPECT_EQ(state(), DictationState::Kind::idle);
    settle();
    // Begin came first, so the cancel had a dictation to end.
    EXPECT_EQ(state(), DictationState::Kind::cancelled);
}

TEST_F(DictationControllerTest, aDictationLandsInTheTargetWithTheRecordingPillFirst)
{
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("hello there"), QStringLiteral("Hello there.")));
    make();
    dictate();
    ASSERT_EQ(state(), DictationState::Kind::done);
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Hello there."));
    ASSERT_FALSE(pill->shown.empty());
    const auto firstRecording = std::find_if(pill->shown.begin(), pill->shown.end(),
        [](const auto& s) { return s.state == DictationPill::State::recording; });
    const auto firstWorking = std::find_if(pill->shown.begin(), pill->shown.end(),
        [](const auto& s) { return s.state == DictationPill::State::working; });
    ASSERT_NE(firstRecording, pill->shown.end());
    ASSERT_NE(firstWorking, pill->shown.end());
    EXPECT_LT(firstRecording, firstWorking);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    using Earcon = DictationController::Earcon;
    EXPECT_EQ(earcons, (std::vector { Earcon::start, Earcon::stop, Earcon::success }));

    // The record written on the way is in the history.
    const auto rows = controller->historyStore()->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
}

TEST_F(DictationControllerTest, theHistoryTakesADictationAfterItsTextIsInAndNotADiscardedTake)
{
    // The store's write waits on its queue behind the pages' reads: never in front of the text.
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("hello there"), QStringLiteral("Hello there.")));
    make();
    std::optional<size_t> rowsAtInsertion;
    inserter->onInsert = [&] {
        rowsAtInsertion = controller->historyStore()->visibleRecords(std::nullopt, 10).size();
    };
    dictate();
    ASSERT_EQ(state(), DictationState::Kind::done);
    EXPECT_EQ(rowsAtInsertion, 0u);
    auto rows = controller->historyStore()->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, QStringLiteral("inserted"));
    EXPECT_EQ(rows[0].text(), QStringLiteral("Hello there."));

    // A take too short to send is reported and removed in the same turn: no row comes back.
    advance(3s);
    services->nextTake = speechTake(0.2);
    dictate();
    settle();
    EXPECT_TRUE(controller->historyStore()->unfinished().empty());
}

TEST_F(DictationControllerTest, deletingAllHistoryAlsoForgetsTheWritingToolsUses)
{
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("hello there"), QStringLiteral("Hello there.")));
    make();
    dictate();
    const WritingToolsLog log = WritingToolsLog::inDataRoot();
    ASSERT_TRUE(log.url().startsWith(folder.path()));
    log.append({ QDateTime::currentDateTimeUtc(), QStringLiteral("rewrite"), 4 });
    ASSERT_EQ(log.read().size(), 1u);
    ASSERT_EQ(controller->historyStore()->visibleRecords(std::nullopt, 10).size(), 1u);

    controller->deleteAllHistory();
    EXPECT_FALSE(QFile::exists(log.url()));
    EXPECT_TRUE(log.read().empty());
    EXPECT_TRUE(controller->historyStore()->visibleRecords(std::nullopt, 10).empty());
}

TEST_F(DictationControllerTest, silenceInARowSuggestsCheckingTheMicrophone)
{
    services->nextTake = deadTake(2.0);
    services->upload.fallback
        = FakeTranscriptionService::failure(TranscriptionError::emptyTranscript());
    make();
    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::silent));
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Didn't hear anything."));

    advance(3s);
    dictate();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Can't hear you. Check your mic?"));
    EXPECT_EQ(pill->lastNotice()->action, PillAction::microphoneSettings);

    // A dictation that is heard ends the run.
    advance(8s);
    services->nextTake = speechTake(2.0);
    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
    dictate();
    EXPECT_EQ(controller->consecutiveSilentSessions(), 0);
}

TEST_F(DictationControllerTest, onlyADictationThatLandsTicksDictateAnywhere)
{
    const auto ticked = [] { return FeatureChecklist().isDone(FeatureChecklist::Item::dictate); };
    services->nextTake = deadTake(2.0);
    services->upload.fallback
        = FakeTranscriptionService::failure(TranscriptionError::emptyTranscript());
    make();
    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::silent));
    EXPECT_FALSE(ticked());

    advance(3s);
    services->nextTake = speechTake(2.0);
    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));
    EXPECT_TRUE(test::spinUntil(ticked));
}

TEST_F(DictationControllerTest, aRejectedKeyShowsTheKeyPillAndAsksForAttention)
{
    services->upload.script.push_back(
        FakeTranscriptionService::failure(TranscriptionError::auth()));
    apiKey = std::nullopt;
    SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
    make();
    dictate();
    ASSERT_EQ(state(), DictationState::Kind::failed);
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->state, DictationPill::State::error);
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Add your Gemini key to start. Saved."));
    EXPECT_EQ(pill->lastNotice()->action, PillAction::apiKey);
    EXPECT_EQ(pill->statusItems.back(), DictationPill::StatusItem::attention);
    EXPECT_EQ(earcons.back(), DictationController::Earcon::error);

    // The error pill returns to rest after its time.
    advance(8100ms);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
}

TEST_F(DictationControllerTest, aTransientRateLimitIsRetriedOnceItsWaitIsOver)
{
    services->upload.script.push_back(
        FakeTranscriptionService::failure(TranscriptionError::rateLimitedTransient()));
    make();
    const std::size_t launchCalls = services->upload.calls.size();
    dictate();
    ASSERT_EQ(
        controller->coordinator().state(), DictationState::failed(DictationFailure::rateLimited));
    const std::size_t afterFailure = services->upload.calls.size();
    EXPECT_EQ(afterFailure, launchCalls + 1);

    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("later"), QStringLiteral("Later.")));
    advance(
        std::chrono::milliseconds(qint64(DictationHistory::rateLimitRetrySeconds * 1000) - 1000));
    EXPECT_EQ(services->upload.calls.size(), afterFailure);
    advance(2s);
    test::spinUntil([&] { return services->upload.calls.size() > afterFailure; }, 2000);
    EXPECT_EQ(services->upload.calls.size(), afterFailure + 1);
    test::spinUntil(
        [&] {
            return pill->lastNotice() && pill->lastNotice()->text.contains(QStringLiteral("ready"));
        },
        2000);
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text,
        QStringLiteral("Your queued dictation is ready. It's in Dictation."));
}

TEST_F(DictationControllerTest, handsFreeAnswersWhetherADictationBegan)
{
    make();
    ASSERT_TRUE(controller->engineActive());
    EXPECT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    EXPECT_EQ(controller->coordinator().state(), DictationState::recording(true));
    // A second start while one records begins nothing.
    EXPECT_FALSE(controller->startHandsFree(SessionPurpose::dictation));
    controller->coordinator().cancel(std::nullopt);
    settle();
}

TEST_F(DictationControllerTest, handsFreeWhilePausedOnlySaysSo)
{
    make();
    LumavertPause::shared().pause(
        LumavertPause::Duration::indefinitely, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(controller->startHandsFree(SessionPurpose::dictation));
    LumavertPause::shared().setPausedUntil(std::nullopt);
    EXPECT_EQ(state(), DictationState::Kind::idle);
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_TRUE(pill->lastNotice()->text.endsWith(
        QStringLiteral(" — resume from the tray or the Lumavert window")));
}

TEST_F(DictationControllerTest, handsFreeWithoutTheTapShowsOnboardingToANewUser)
{
    apiKey = std::nullopt;
    make();
    ASSERT_FALSE(controller->engineActive());
    const int before = onboardingShown;
    EXPECT_FALSE(controller->startHandsFree(SessionPurpose::dictation));
    EXPECT_EQ(onboardingShown, before + 1);
}

// The key tap fails, as where the portal refuses the application or no keyboard can be read:
// the readiness line says so with what to do, and every other road still starts a dictation
// and ends it, each heard by what asked for it.
TEST_F(DictationControllerTest, aTalkKeyThatCantBeHadIsSaidAndEveryOtherRoadStillDictates)
{
    SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
    QStringList agentRequests;
    auto scripted = std::make_shared<ScriptedAgent>();
    scripted->run = [&agentRequests](QString spoken) -> QCoro::Task<AgentOutcome> {
        agentRequests.append(spoken);
        co_return AgentOutcome { AgentOutcome::Case::answered, QStringLiteral("Done."), {} };
    };
    agent = scripted;
    keys->failNextStart(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    make();
    ASSERT_FALSE(controller->engineActive());
    EXPECT_TRUE(TalkKeyState::shared().unavailable());
    ASSERT_FALSE(statusLines.empty());
    EXPECT_TRUE(statusLines.back().startsWith(QStringLiteral("The talk key isn't available")))
        << statusLines.back().toStdString();
    EXPECT_TRUE(statusLines.back().contains(QStringLiteral("click the pill")));
    ASSERT_FALSE(pill->statusItems.empty());
    EXPECT_EQ(pill->statusItems.back(), DictationPill::StatusItem::attention);
    EXPECT_TRUE(controller->restingPillInputs().talkKeyUnavailable);

    // The desktop shortcut's command, over the controller as the shell hands it over.
    UrlCommands commands([] { return true; }, std::make_shared<InMemoryUserDefaults>(), clock);
    commands.setDictating([this] { return controller->activity().dictating; });
    QObject::connect(&commands, &UrlCommands::handsFreeRequested, controller.get(),
        [this](SessionPurpose purpose) { controller->startHandsFree(purpose); });
    QObject::connect(&commands, &UrlCommands::intentRequested, controller.get(),
        [this](HotkeyIntent intent) { controller->handle(intent); });
    QStringList instructions;
    QObject::connect(voiceEntries, &VoiceEntries::voiceInstructionHeard,
        [&](const QString& text) { instructions.append(text); });
    QStringList questions;
    QObject::connect(controller.get(), &DictationController::askQuestionHeard,
        [&](const QString& text, const QString&) { questions.append(text); });

    const auto post = [](const QString& name, const QVariant& object = {}) {
        NotificationCenter::defaultCenter().post(name, object);
    };
    const auto pillStop = [&] { post(RestingPill::stopNotification); };
    struct Road
    {
        const char* name;
        SessionPurpose purpose;
        std::function<void()> start;
        std::function<void()> end;
        // What asked for the dictation heard its words.
        std::function<bool()> heard;
    };
    const Road roads[] = {
        { "the pill's record button", SessionPurpose::dictation,
            [&] { post(RestingPill::dotNotification); }, pillStop,
            [&] { return inserter->calls.size() == 1; } },
        { "the pill's dictate button", SessionPurpose::dictation,
            [&] { post(RestingPill::toolbarNotification, QStringLiteral("dictate")); }, pillStop,
            [&] { return inserter->calls.size() == 2; } },
        { "the hands-free toggle command", SessionPurpose::dictation,
            [&] { commands.toggleHandsFree(); }, [&] { commands.toggleHandsFree(); },
            [&] { return inserter->calls.size() == 3; } },
        { "the hands-free shortcut", SessionPurpose::dictation,
            [&] { dictationShortcuts->handle(DictationShortcuts::handsFree); },
            [&] { dictationShortcuts->handle(DictationShortcuts::handsFree); },
            [&] { return inserter->calls.size() == 4; } },
        { "the Ask command", SessionPurpose::agent,
            [&] { dictationShortcuts->handle(DictationShortcuts::askAI); },
            [&] { dictationShortcuts->handle(DictationShortcuts::askAI); },
            [&] { return agentRequests.size() == 1; } },
        { "Ask's spoken question", SessionPurpose::ask,
            [&] { controller->startHandsFree(SessionPurpose::ask); }, pillStop,
            [&] { return questions.size() == 1; } },
        { "the writing tools' spoken instruction", SessionPurpose::instruction,
            [&] { voiceEntries->startVoiceInstruction(); }, pillStop,
            [&] { return instructions.size() == 1; } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        services->upload.script.push_back(FakeTranscriptionService::success(
            QStringLiteral("make it shorter"), QStringLiteral("Make it shorter.")));
        const std::size_t uploads = services->upload.calls.size();
        road.start();
        settle();
        ASSERT_EQ(state(), DictationState::Kind::recording);
        if (road.purpose == SessionPurpose::agent)
            EXPECT_TRUE(controller->coordinator().isAgent());
        else
            EXPECT_EQ(controller->coordinator().currentPurpose(), std::optional(road.purpose));
        advance(1500ms);
        road.end();
        settle();
        test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
        settle();
        EXPECT_EQ(services->upload.calls.size(), uploads + 1);
        EXPECT_NE(state(), DictationState::Kind::failed);
        EXPECT_NE(state(), DictationState::Kind::cancelled);
        EXPECT_TRUE(road.heard());
        advance(3s);
    }
    EXPECT_EQ(agentRequests, QStringList { QStringLiteral("Make it shorter.") });
    // The key never came back: the line stays.
    EXPECT_TRUE(statusLines.back().startsWith(QStringLiteral("The talk key isn't available")));
}

// The keyboard goes while the tap runs (unplugged, switched to another computer): the pill and
// the settings say the key isn't there, a readiness refresh meanwhile doesn't take that back,
// and a keyboard that comes does.
TEST_F(DictationControllerTest, aKeyboardThatGoesWhileTheTapRunsIsSaidUntilOneComes)
{
    SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
    make();
    ASSERT_TRUE(controller->engineActive());
    ASSERT_FALSE(TalkKeyState::shared().unavailable());

    keys->reportNoKeyboard();
    settle();
    EXPECT_TRUE(TalkKeyState::shared().unavailable());
    EXPECT_TRUE(controller->restingPillInputs().talkKeyUnavailable);
    EXPECT_TRUE(SettingsValues::livePlatform().talkKeyUnavailable);
    controller->refreshReadiness();
    EXPECT_TRUE(TalkKeyState::shared().unavailable());

    keys->reportRunning();
    settle();
    EXPECT_FALSE(TalkKeyState::shared().unavailable());
    EXPECT_FALSE(controller->restingPillInputs().talkKeyUnavailable);
    EXPECT_FALSE(SettingsValues::livePlatform().talkKeyUnavailable);
}

// A tap found to tell presses only once it runs (a portal learns it at the first press) says it
// runs again: the readiness line, the pill and the settings stop saying "hold".
TEST_F(DictationControllerTest, aTapFoundToTellPressesOnlyTurnsTheWordsToPresses)
{
    SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
    make();
    ASSERT_TRUE(controller->engineActive());
    ASSERT_EQ(TalkKeyState::shared().kind(), TalkKeyKind::heldKey);

    keys->tellPressesOnly();
    keys->reportRunning();
    settle();
    EXPECT_EQ(TalkKeyState::shared().kind(), TalkKeyKind::pressOnly);
    ASSERT_FALSE(statusLines.empty());
    EXPECT_EQ(statusLines.back(), QStringLiteral("Ready — press Right Ctrl to dictate"));
    EXPECT_EQ(controller->restingPillInputs().talkKeyKind, TalkKeyKind::pressOnly);
    EXPECT_FALSE(SettingsValues::livePlatform().talkKeyTellsReleases);
    EXPECT_FALSE(TalkKeyState::shared().unavailable());
}

// A tap that runs again at the next refresh takes the words back.
TEST_F(DictationControllerTest, aTalkKeyThatRunsAtTheNextRefreshIsReadyAgain)
{
    SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
    keys->failNextStart(QStringLiteral("no keyboard device readable"));
    make();
    ASSERT_TRUE(TalkKeyState::shared().unavailable());
    controller->refreshReadiness();
    EXPECT_TRUE(controller->engineActive());
    EXPECT_FALSE(TalkKeyState::shared().unavailable());
    EXPECT_FALSE(controller->restingPillInputs().talkKeyUnavailable);
    EXPECT_EQ(statusLines.back(), QStringLiteral("Ready — hold Right Ctrl to dictate"));
}

TEST_F(DictationControllerTest, aTalkKeyLostAfterStartIsSaidAndItsReturnIsReady)
{
    SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
    make();
    ASSERT_TRUE(controller->engineActive());
    ASSERT_FALSE(TalkKeyState::shared().unavailable());

    keys->reportFailed(QStringLiteral("the desktop closed the shortcuts session; making it again"));
    test::spinUntil([] { return TalkKeyState::shared().unavailable(); }, 3000);
    EXPECT_TRUE(TalkKeyState::shared().unavailable());
    EXPECT_TRUE(statusLines.back().startsWith(QStringLiteral("The talk key isn't available")))
        << statusLines.back().toStdString();
    EXPECT_EQ(pill->statusItems.back(), DictationPill::StatusItem::attention);
    EXPECT_TRUE(controller->restingPillInputs().talkKeyUnavailable);

    keys->reportRunning();
    test::spinUntil([] { return !TalkKeyState::shared().unavailable(); }, 3000);
    EXPECT_FALSE(TalkKeyState::shared().unavailable());
    EXPECT_EQ(statusLines.back(), QStringLiteral("Ready — hold Right Ctrl to dictate"));
}

TEST_F(DictationControllerTest, terminationFinalizesOnlyARecording)
{
    make();
    controller->finalizeForTermination();
    EXPECT_EQ(state(), DictationState::Kind::idle);

    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    ASSERT_EQ(state(), DictationState::Kind::recording);
    controller->finalizeForTermination();
    EXPECT_NE(state(), DictationState::Kind::recording);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
}

TEST_F(DictationControllerTest, theComingSleepFinalizesOnlyARecording)
{
    const auto previous = PowerState::current();
    const auto power = std::make_shared<FakePowerState>();
    PowerState::install(power);
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("good night"), QStringLiteral("Good night.")));
    make();

    power->announceSleep();
    EXPECT_EQ(state(), DictationState::Kind::idle);

    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    ASSERT_EQ(state(), DictationState::Kind::recording);
    power->announceSleep();
    EXPECT_NE(state(), DictationState::Kind::recording);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    // The recording was finished, not thrown away.
    EXPECT_EQ(state(), DictationState::Kind::done);
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Good night."));

    // A sleep after the controller is gone reaches nothing.
    controller.reset();
    settle();
    power->announceSleep();
    PowerState::install(previous);
}

TEST_F(DictationControllerTest, aNoticeDuringADictationWaitsForItsEnd)
{
    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
    make();
    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    ASSERT_TRUE(root.history()->retryQueue());
    emit root.history()->retryQueue()->drained(2);
    EXPECT_FALSE(pill->lastNotice());

    controller->handle(HotkeyIntent::finalize);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text,
        QStringLiteral("2 queued dictations are ready. They're in Dictation."));
}

// A notice raised while the user speaks never covers the recording's pill: it waits for the end.
TEST_F(DictationControllerTest, noticesRaisedDuringARecordingWaitForItsEnd)
{
    struct Case
    {
        const char* name;
        std::function<void(DictationController&)> raise;
        QString text;
    };
    const Case cases[] = {
        { "paste last before any dictation", [](DictationController& c) { c.pasteLast(); },
            QStringLiteral("Nothing to paste yet — dictate something first") },
        { "a companion window's notice",
            [](DictationController& c) {
                c.showNotice(QStringLiteral("Skill saved"), std::nullopt, 3);
            },
            QStringLiteral("Skill saved") },
        { "words learned from a correction",
            [](DictationController& c) { c.showLearnedWords({ QStringLiteral("Corvex") }); },
            QStringLiteral("Added “Corvex” to Words") },
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->upload.script.push_back(
            FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
        ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
        settle();
        const std::size_t from = pill->shown.size();
        c.raise(*controller);
        advance(1s);
        for (std::size_t i = from; i < pill->shown.size(); ++i)
            EXPECT_NE(pill->shown[i].state, DictationPill::State::notice)
                << pill->shown[i].text.toStdString();

        controller->handle(HotkeyIntent::finalize);
        test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
        settle();
        advance(2s);
        const bool told = std::any_of(pill->shown.begin() + std::ptrdiff_t(from), pill->shown.end(),
            [&](const RecordingPill::Shown& shown) {
                return shown.state == DictationPill::State::notice && shown.text == c.text;
            });
        EXPECT_TRUE(told) << "after the dictation";
        advance(15s);
    }
}

TEST_F(DictationControllerTest, wordsLearnedDuringADictationAreToldAfterIt)
{
    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
    make();
    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    controller->showLearnedWords({ QStringLiteral("Corvex") });
    EXPECT_FALSE(pill->lastNotice());

    controller->handle(HotkeyIntent::finalize);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Added “Corvex” to Words"));
    EXPECT_EQ(pill->lastNotice()->action, PillAction::undoLearn);
    EXPECT_EQ(controller->lastLearnedWords(), QStringList { QStringLiteral("Corvex") });
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

TEST_F(DictationControllerTest, pressesHeldBackStartNothingAndLeaveTheKeyReady)
{
    struct Case
    {
        const char* name;
        bool paused;
        bool onboardingStep;
        bool writingToolsTake;
        bool pauseNotice;
    };
    const Case cases[] = {
        { "paused", true, false, false, true },
        { "onboarding's talk-key step", false, true, false, false },
        { "the writing tools' spoken instruction", false, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        keys = std::make_shared<FakeKeyEvents>();
        pill = std::make_shared<RecordingPill>();
        controller.reset();
        monitors.clear();
        make();
        bool onboarding = c.onboardingStep;
        bool writingTools = c.writingToolsTake;
        neighbours.onboarding = [&] { return onboarding; };
        neighbours.writingTools = [&] { return writingTools; };
        if (c.paused)
            LumavertPause::shared().pause(
                LumavertPause::Duration::indefinitely, QDateTime::currentDateTimeUtc());

        keys->pressModifier(keyCode(HotkeyKey::rightControl));
        settle();
        EXPECT_EQ(state(), DictationState::Kind::idle);
        const auto notice = pill->lastNotice();
        EXPECT_EQ(notice.has_value(), c.pauseNotice);
        if (notice) {
            EXPECT_TRUE(notice->text.endsWith(
                QStringLiteral(" — resume from the tray or the Lumavert window")));
        }
        keys->releaseModifier(keyCode(HotkeyKey::rightControl));
        settle();

        // Once nothing holds it back, the next press is a dictation.
        LumavertPause::shared().setPausedUntil(std::nullopt);
        onboarding = false;
        writingTools = false;
        advance(1s);
        keys->pressModifier(keyCode(HotkeyKey::rightControl));
        settle();
        EXPECT_EQ(state(), DictationState::Kind::recording);
        controller->coordinator().cancel(std::nullopt);
        keys->releaseModifier(keyCode(HotkeyKey::rightControl));
        settle();
        neighbours.onboarding = nullptr;
        neighbours.writingTools = nullptr;
    }
}

// With a panel open the talk key still ends what it started. The writing tools' spoken
// instruction that a press starts ends when the key is let go, after a plain hold or the agent
// chord, and stays on only when the user locks it with a double tap; a locked one, or a question
// the Ask panel started, ends at the next press. No press is turned away after.
TEST_F(DictationControllerTest, theTalkKeyEndsWhatItStartedWithAPanelOpen)
{
    enum class Press { hold, agentChord, doubleTap };
    struct Case
    {
        const char* name;
        bool askQuestion;
        Press press;
        bool lockedOnRelease;
    };
    const Case cases[] = {
        { "writing tools, held", false, Press::hold, false },
        { "writing tools, the agent chord", false, Press::agentChord, false },
        { "writing tools, a double tap", false, Press::doubleTap, true },
        { "Ask's spoken question, the agent chord", true, Press::agentChord, false },
        { "Ask's spoken question, held", true, Press::hold, false },
    };
    const auto talkKey = keyCode(HotkeyKey::rightControl);
    const auto recording = [this] { return state() == DictationState::Kind::recording; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        keys = std::make_shared<FakeKeyEvents>();
        controller.reset();
        monitors.clear();
        make();
        // The writing tools take a press as the shell offers it to them.
        bool toolsOpen = !c.askQuestion;
        neighbours.writingTools
            = [&] { return toolsOpen && voiceEntries->startVoiceInstruction(); };
        QStringList instructions;
        QObject::connect(voiceEntries, &VoiceEntries::voiceInstructionHeard,
            [&](const QString& text) { instructions.append(text); });
        services->upload.script.push_back(FakeTranscriptionService::success(
            QStringLiteral("make it shorter"), QStringLiteral("Make it shorter.")));
        if (c.askQuestion) {
            ASSERT_TRUE(controller->startHandsFree(SessionPurpose::ask));
            settle();
            ASSERT_TRUE(recording());
            ASSERT_TRUE(controller->coordinator().state().locked());
            advance(1500ms);
        }

        keys->pressModifier(talkKey);
        settle();
        if (c.askQuestion) {
            EXPECT_FALSE(recording()) << "the press ends the question";
        } else {
            ASSERT_TRUE(recording());
            EXPECT_FALSE(controller->coordinator().state().locked());
            EXPECT_EQ(controller->coordinator().currentPurpose(),
                std::optional(SessionPurpose::instruction));
        }
        switch (c.press) {
        case Press::hold:
            advance(800ms);
            break;
        case Press::agentChord:
            keys->pressModifier(KeyEvents::Key::rightShift);
            settle();
            keys->releaseModifier(KeyEvents::Key::rightShift);
            settle();
            advance(800ms);
            break;
        case Press::doubleTap:
            keys->releaseModifier(talkKey);
            settle();
            keys->pressModifier(talkKey);
            settle();
            advance(200ms);
            break;
        }
        keys->releaseModifier(talkKey);
        settle();
        if (c.lockedOnRelease) {
            EXPECT_TRUE(recording() && controller->coordinator().state().locked());
            advance(1s);
            keys->pressModifier(talkKey);
            settle();
            EXPECT_FALSE(recording()) << "a press ends the locked instruction";
            keys->releaseModifier(talkKey);
            settle();
        }
        EXPECT_FALSE(recording()) << "letting go ends what the press started";
        test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
        settle();
        if (!c.askQuestion) {
            EXPECT_EQ(instructions, QStringList { QStringLiteral("Make it shorter.") });
        }

        // The next press, the panel gone, is a dictation of its own.
        toolsOpen = false;
        advance(3s);
        keys->pressModifier(talkKey);
        settle();
        EXPECT_TRUE(recording());
        EXPECT_EQ(
            controller->coordinator().currentPurpose(), std::optional(SessionPurpose::dictation));
        controller->coordinator().cancel(std::nullopt);
        keys->releaseModifier(talkKey);
        settle();
        neighbours.writingTools = nullptr;
    }
}

TEST_F(DictationControllerTest, aPracticePressReportsItsEndAndNeverReachesTheCoordinator)
{
    enum class End { letGoAfterAHold, tapped, escape, tappedTwice };
    struct Case
    {
        const char* name;
        End end;
        bool tapToToggle;
        std::vector<bool> held;
    };
    const Case cases[] = {
        { "held, then let go", End::letGoAfterAHold, false, { true, false } },
        // A tap would otherwise wait for a second one, or lock.
        { "tapped", End::tapped, false, { true, false } },
        { "tapped with tap to toggle", End::tapped, true, { true, false } },
        { "cut short by Escape", End::escape, false, { true, false } },
        { "tapped twice", End::tappedTwice, false, { true, false, true, false } },
    };
    const auto talkKey = keyCode(HotkeyKey::rightControl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().setTapToToggle(c.tapToToggle);
        keys = std::make_shared<FakeKeyEvents>();
        controller.reset();
        monitors.clear();
        make();
        bool onboarding = true;
        std::vector<bool> held;
        neighbours.onboarding = [&] { return onboarding; };
        const auto practice = QObject::connect(controller.get(),
            &DictationController::onboardingTalkKeyHeld, [&](bool down) { held.push_back(down); });

        keys->pressModifier(talkKey);
        settle();
        EXPECT_EQ(held, std::vector<bool> { true });
        switch (c.end) {
        case End::letGoAfterAHold:
            advance(800ms);
            keys->releaseModifier(talkKey);
            settle();
            break;
        case End::tapped:
            keys->releaseModifier(talkKey);
            settle();
            break;
        case End::escape:
            keys->typeKey(KeyEvents::Key::escape);
            settle();
            keys->releaseModifier(talkKey);
            settle();
            break;
        case End::tappedTwice:
            keys->releaseModifier(talkKey);
            settle();
            keys->pressModifier(talkKey);
            settle();
            keys->releaseModifier(talkKey);
            settle();
            break;
        }
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(state(), DictationState::Kind::idle);
        EXPECT_TRUE(earcons.empty()) << "no dictation started or ended";

        // The grammar is idle again: once onboarding lets go, a press is a dictation, and the
        // settings that a practice press set aside apply again.
        onboarding = false;
        advance(1s);
        keys->pressModifier(talkKey);
        settle();
        EXPECT_EQ(state(), DictationState::Kind::recording);
        keys->releaseModifier(talkKey);
        settle();
        if (c.tapToToggle) {
            EXPECT_EQ(state(), DictationState::Kind::recording) << "a tap locks the dictation";
        }
        controller->coordinator().cancel(std::nullopt);
        settle();
        EXPECT_EQ(held.size(), c.held.size()) << "a dictation's own key is not practice";
        neighbours.onboarding = nullptr;
        QObject::disconnect(practice);
        earcons.clear();
    }
}

TEST_F(DictationControllerTest, onlyThePressIsHeldBackWhilePaused)
{
    make();
    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    LumavertPause::shared().pause(
        LumavertPause::Duration::indefinitely, QDateTime::currentDateTimeUtc());
    controller->handle(HotkeyIntent::cancel);
    LumavertPause::shared().setPausedUntil(std::nullopt);
    settle();
    EXPECT_EQ(state(), DictationState::Kind::cancelled);
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

TEST_F(DictationControllerTest, cuesMarkTheStartTheLockAndADeliberateCancel)
{
    using Earcon = DictationController::Earcon;
    make();
    // A tap cancelled at once is an accident: no cancel cue.
    controller->handle(HotkeyIntent::begin);
    settle();
    controller->handle(HotkeyIntent::cancel);
    settle();
    EXPECT_EQ(earcons, std::vector { Earcon::start });

    earcons.clear();
    advance(2s);
    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    advance(1s);
    controller->handle(HotkeyIntent::cancel);
    settle();
    EXPECT_EQ(earcons, (std::vector { Earcon::start, Earcon::lock, Earcon::cancel }));
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    EXPECT_EQ(pill->statusItems.back(), DictationPill::StatusItem::idle);
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

void post(const QString& name, const QVariant& object = {})
{
    NotificationCenter::defaultCenter().post(name, object);
}

TEST_F(DictationControllerTest, theRestingPillsTitlesReadTheKeysAsSetAndARunningMeeting)
{
    SettingsStore().setHotkeyKey(HotkeyKey::rightOption);
    SettingsStore().setWritingToolsTrigger(WritingToolsTrigger::shortcutOnly);
    make();
    RestingPill resting(clock, [this] { return controller->restingPillInputs(); });
    EXPECT_EQ(resting.title(RestingPill::ToolbarItem::dictate),
        QStringLiteral("Dictate · hold ") + shortName(HotkeyKey::rightOption));
    EXPECT_EQ(resting.title(RestingPill::ToolbarItem::writing), QStringLiteral("Writing tools"));
    EXPECT_EQ(
        resting.title(RestingPill::ToolbarItem::meeting), QStringLiteral("Start meeting notes"));
    neighbours.recording = true;
    EXPECT_EQ(
        resting.title(RestingPill::ToolbarItem::meeting), QStringLiteral("Stop meeting notes"));
}

TEST_F(DictationControllerTest, aRecordingMeetingRestsThePillAsTheIslandButNotOverANotice)
{
    make();
    const QDateTime since = clock.now().addSecs(-30);
    controller->setMeetingSince(since);
    ASSERT_EQ(pill->meetingSince.size(), 1u);
    EXPECT_EQ(pill->meetingSince.back(), since);
    EXPECT_EQ(pill->last().text, QStringLiteral("meeting"));

    // A notice shows over it; the island waits for its end.
    controller->showNotice(QStringLiteral("Copied"), std::nullopt, 2);
    controller->setMeetingSince(since.addSecs(5));
    EXPECT_EQ(pill->last().state, DictationPill::State::notice);
    EXPECT_EQ(pill->meetingSince.size(), 1u);
    clock.advance(std::chrono::seconds(3));
    settle();
    EXPECT_EQ(pill->meetingSince.back(), since.addSecs(5));

    // The recording's end gives the idle dot back.
    controller->setMeetingSince(std::nullopt);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    EXPECT_NE(pill->last().text, QStringLiteral("meeting"));
}

TEST_F(DictationControllerTest, pillButtonsActOnALaterTurnAndUnknownNamesDoNothing)
{
    make();
    const auto shownBefore = pill->shown.size();
    post(RestingPill::actionNotification, QStringLiteral("notAnAction"));
    post(RestingPill::actionNotification, 5);
    post(RestingPill::actionNotification);
    post(RestingPill::toolbarNotification, QStringLiteral("nothing"));
    settle();
    EXPECT_EQ(pill->shown.size(), shownBefore);

    struct Case
    {
        const char* action;
        std::vector<MainSection> opened;
        std::vector<SystemSettingsPane::Pane> panes;
    };
    const Case cases[] = {
        { "history", { MainSection::dictation }, {} },
        { "openWords", { MainSection::dictionary }, {} },
        { "openMeetings", { MainSection::meetings }, {} },
        { "shareWeek", { MainSection::insights }, {} },
        { "shareLastWeek", { MainSection::insights }, {} },
        { "microphonePrivacy", {}, { SystemSettingsPane::Pane::microphone } },
        { "accessibilityPrivacy", {}, { SystemSettingsPane::Pane::accessibility } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        opened.clear();
        panes.clear();
        post(RestingPill::actionNotification, QString::fromLatin1(c.action));
        // Never inside the posting call.
        EXPECT_TRUE(opened.empty());
        settle();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(panes, c.panes);
        EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    }
}

// The pill's "open in Transcribe" of a finished item opens that item: the shell reads the last
// one the news told of when the action arrives.
TEST_F(DictationControllerTest, openInTranscribeNamesTheLastTranscribedItem)
{
    make();
    std::vector<std::optional<QUuid>> asked;
    QObject::connect(
        controller.get(), &DictationController::otherPillActionRequested, [&](PillAction action) {
            if (action == PillAction::openTranscribe)
                asked.push_back(controller->lastTranscribed());
        });
    post(RestingPill::actionNotification, QStringLiteral("openTranscribe"));
    settle();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    controller->noteTranscribed(first);
    controller->noteTranscribed(second);
    post(RestingPill::actionNotification, QStringLiteral("openTranscribe"));
    settle();
    EXPECT_EQ(asked, (std::vector<std::optional<QUuid>> { std::nullopt, second }));
}

TEST_F(DictationControllerTest, shareActionsOpenInsightsOnTheirPeriodWithItsSheet)
{
    make();
    const std::pair<const char*, InsightsPeriod> cases[] = {
        { "shareWeek", InsightsPeriod::week },
        { "shareLastWeek", InsightsPeriod::week },
        { "shareAllTime", InsightsPeriod::allTime },
    };
    InsightsModel& insights = InsightsModel::shared();
    for (const auto& [action, period] : cases) {
        SCOPED_TRACE(action);
        opened.clear();
        insights.setSharing(std::nullopt);
        insights.setPeriod(
            period == InsightsPeriod::week ? InsightsPeriod::month : InsightsPeriod::week);
        post(RestingPill::actionNotification, QString::fromLatin1(action));
        settle();
        EXPECT_EQ(opened, std::vector { MainSection::insights });
        EXPECT_EQ(insights.period(), period);
        EXPECT_EQ(insights.sharing(), period);
    }
    insights.setSharing(std::nullopt);
}

TEST_F(DictationControllerTest, anActionFirstPutsThePillBackToTheRecording)
{
    make();
    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    // A notice waits for the recording's end rather than covering it.
    controller->showNotice(QStringLiteral("Something to say"), PillAction::history, 7);
    ASSERT_EQ(pill->last().state, DictationPill::State::handsFree);

    post(RestingPill::actionNotification, QStringLiteral("openWords"));
    settle();
    EXPECT_EQ(pill->last().state, DictationPill::State::handsFree);
    EXPECT_FALSE(pill->last().action);
    EXPECT_EQ(opened, std::vector { MainSection::dictionary });

    // The stop button ends the recording as a key release would.
    post(RestingPill::stopNotification);
    settle();
    EXPECT_NE(state(), DictationState::Kind::recording);
}

TEST_F(DictationControllerTest, undoLearnRemovesTheLearnedWordsOnce)
{
    make();
    ASSERT_TRUE(DictionaryStore::learn(QStringLiteral("Kelbrin")));
    ASSERT_TRUE(DictionaryStore::learn(QStringLiteral("Quillfen")));
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Orlena")));
    controller->noteLearnedWords({ QStringLiteral("kelbrin"), QStringLiteral("Quillfen") });

    post(RestingPill::actionNotification, QStringLiteral("undoLearn"));
    settle();
    QStringList terms;
    for (const DictionaryEntry& entry : DictionaryStore::entries())
        terms.append(entry.term);
    EXPECT_EQ(terms, QStringList { QStringLiteral("Orlena") });
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(
        pill->lastNotice()->text, QStringLiteral("Removed “kelbrin” and “Quillfen” from Words"));
    EXPECT_TRUE(controller->lastLearnedWords().isEmpty());

    advance(1s);
    const auto shown = pill->shown.size();
    post(RestingPill::actionNotification, QStringLiteral("undoLearn"));
    settle();
    // Only the pill put back to rest.
    EXPECT_EQ(pill->shown.size(), shown + 1);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    // It stays 2.5 s.
    advance(3s);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
}

TEST_F(DictationControllerTest, undoActionsSayWhyTheyCouldNotUndo)
{
    make();
    struct Case
    {
        const char* action;
        std::optional<DictationNeighbours::FormUndo> fill;
        QString text;
    };
    const Case cases[] = {
        { "undoEdit", std::nullopt, QStringLiteral("Can't undo — the text has changed since") },
        { "useWhatISaid", std::nullopt,
            QStringLiteral("Can't switch back — the text has changed since") },
        { "undoFill", std::nullopt, QStringLiteral("Go back to the form to undo") },
        { "undoFill", DictationNeighbours::FormUndo { 0, 5, true },
            QStringLiteral("Go back to the form to undo") },
        { "undoFill", DictationNeighbours::FormUndo { 3, 5, false },
            QStringLiteral("Cleared 3 of 5. The rest have changed since") },
        { "undoFill", DictationNeighbours::FormUndo { 5, 5, false },
            QStringLiteral("Cleared what I filled in") },
        { "undoFill", DictationNeighbours::FormUndo { 0, 5, false },
            QStringLiteral("Nothing to clear: the fields have changed since") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        neighbours.formFill = {};
        if (c.fill)
            neighbours.formFill = [fill = *c.fill]() -> QCoro::Task<DictationNeighbours::FormUndo> {
                co_return fill;
            };
        post(RestingPill::actionNotification, QString::fromLatin1(c.action));
        settle();
        ASSERT_TRUE(pill->lastNotice());
        EXPECT_EQ(pill->lastNotice()->text, c.text);
        EXPECT_EQ(pill->last().state, DictationPill::State::notice);
        advance(3100ms);
        EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    }
}

TEST_F(DictationControllerTest, settingChangesReachTheTalkKeyAndThePill)
{
    make();
    ASSERT_TRUE(controller->engineActive());

    SettingsStore().write(QStringLiteral("rightOption"), QStringLiteral("hotkeyKey"));
    settle();
    ASSERT_FALSE(statusLines.empty());
    EXPECT_EQ(statusLines.back(), QStringLiteral("Ready — hold Right Alt to dictate"));

    // Without a key the line is not touched.
    apiKey.reset();
    statusLines.clear();
    SettingsStore().write(QStringLiteral("rightControl"), QStringLiteral("hotkeyKey"));
    settle();
    EXPECT_TRUE(statusLines.empty());

    // The key was deleted.
    pill->statusItems.clear();
    post(SettingsStore::settingChangedName(), QStringLiteral("apiKey"));
    settle();
    ASSERT_FALSE(statusLines.empty());
    EXPECT_EQ(statusLines.back(), QStringLiteral("Add your Gemini API key in Settings"));
    EXPECT_EQ(pill->statusItems, std::vector { DictationPill::StatusItem::attention });

    // The idle dot follows its setting while the pill rests, not over a notice.
    SettingsStore().write(false, QStringLiteral("showIdleIndicator"));
    settle();
    EXPECT_EQ(pill->last().state, DictationPill::State::hidden);
    controller->showNotice(QStringLiteral("A notice"), std::nullopt, 3);
    SettingsStore().write(true, QStringLiteral("showIdleIndicator"));
    settle();
    EXPECT_EQ(pill->last().state, DictationPill::State::notice);
    advance(3100ms);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
}

TEST_F(DictationControllerTest, toneMatchingSwitchedOffMidDictationIsToldAfterIt)
{
    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
    make();
    ASSERT_TRUE(controller->startHandsFree(SessionPurpose::dictation));
    settle();
    post(SettingsStore::autoDegradedName());
    settle();
    EXPECT_FALSE(pill->lastNotice());

    controller->handle(HotkeyIntent::finalize);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_TRUE(pill->lastNotice()->text.startsWith(
        QStringLiteral("Turned off tone matching — the second model kept misfiring. ")));
}

TEST_F(DictationControllerTest, theHandsFreeShortcutStartsAndFinishes)
{
    services->upload.script.push_back(
        FakeTranscriptionService::success(QStringLiteral("hi"), QStringLiteral("Hi.")));
    make();
    dictationShortcuts->handle(DictationShortcuts::handsFree);
    settle();
    ASSERT_EQ(state(), DictationState::Kind::recording);
    dictationShortcuts->handle(DictationShortcuts::handsFree);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    EXPECT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));
}

TEST_F(DictationControllerTest, pasteLastFindsTheLastTextOrSaysThereIsNone)
{
    const Workspace::RunningApplication editor { 41, QStringLiteral("org.gnome.TextEditor"),
        QStringLiteral("Text Editor") };
    workspace->add(editor);
    workspace->add({ ownPID, QStringLiteral("ai.lumavert.mac"), QStringLiteral("Lumavert") });
    workspace->setFrontmost(editor.processIdentifier);
    const auto clipboard = std::make_shared<FakePasteboard>();
    const auto previousClipboard = Pasteboard::current();
    Pasteboard::install(clipboard);
    make();

    controller->pasteLast();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(
        pill->lastNotice()->text, QStringLiteral("Nothing to paste yet — dictate something first"));
    advance(2600ms);
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);

    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("ship it friday"), QStringLiteral("Ship it Friday.")));
    dictate();
    ASSERT_EQ(inserter->calls.size(), 1u);

    // Another application in front: straight in.
    controller->pasteLast();
    settle();
    ASSERT_EQ(inserter->calls.size(), 2u);
    EXPECT_EQ(inserter->calls[1].text, QStringLiteral("Ship it Friday."));
    EXPECT_EQ(inserter->calls[1].context.targetPID, editor.processIdentifier);

    // This application in front: back to the editor first, into its focused field.
    FakeAccessibility::Node field;
    field.pid = editor.processIdentifier;
    field.role = Accessibility::Role::textField;
    field.editable = true;
    field.value = QString();
    accessibility->setFocused(accessibility->add(QStringLiteral("field"), field));
    workspace->setFrontmost(ownPID);
    controller->pasteLast();
    EXPECT_TRUE(lastPaste->inFlight());
    for (int i = 0; i < 100 && lastPaste->inFlight(); ++i)
        advance(20ms);
    EXPECT_EQ(workspace->activations, std::vector { editor.processIdentifier });
    ASSERT_EQ(inserter->calls.size(), 3u);
    EXPECT_EQ(inserter->calls[2].context.targetPID, editor.processIdentifier);
    EXPECT_EQ(clipboard->changeCount(), 0);
    Pasteboard::install(previousClipboard);
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

TEST_F(DictationControllerTest, aPolishedLandingOffersTheWordsAsSpokenAndPutsThemBack)
{
    SettingsStore().setWritingMode(WritingMode::polished);
    const QString spoken = QStringLiteral("so basically we should meet on tuesday to plan it");
    const QString polished = QStringLiteral("Let's meet on Tuesday to plan it.");
    services->upload.script.push_back(FakeTranscriptionService::success(spoken, spoken));
    services->nextTake = speechTake(5.0);
    FakeAccessibility::Node node;
    node.pid = 41;
    node.role = Accessibility::Role::textField;
    node.editable = true;
    node.value = QStringLiteral("Hi Ana, ");
    const auto field = accessibility->add(QStringLiteral("field"), node);
    finisher = std::make_shared<FixedFinishing>(polished);
    insertion = std::make_shared<FieldInserter>(*accessibility, field, clock);
    make();

    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));
    ASSERT_EQ(accessibility->node(field).value, QStringLiteral("Hi Ana, ") + polished);
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Polished"));
    EXPECT_EQ(pill->lastNotice()->action, PillAction::useWhatISaid);

    post(RestingPill::actionNotification, QStringLiteral("useWhatISaid"));
    settle();
    EXPECT_EQ(accessibility->node(field).value.value_or(QString()).toStdString(),
        (QStringLiteral("Hi Ana, ") + spoken).toStdString());
    // Success says nothing.
    EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);

    // Once put back, there is nothing left to switch.
    post(RestingPill::actionNotification, QStringLiteral("useWhatISaid"));
    settle();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(
        pill->lastNotice()->text, QStringLiteral("Can't switch back — the text has changed since"));
    EXPECT_EQ(accessibility->node(field).value.value_or(QString()).toStdString(),
        (QStringLiteral("Hi Ana, ") + spoken).toStdString());
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

TEST_F(DictationControllerTest, aNoticeStaysAsLongAsItsActionAsks)
{
    const std::pair<std::optional<PillAction>, double> cases[] = { { std::nullopt, 3 },
        { PillAction::undoEdit, 10 }, { PillAction::history, 7 }, { PillAction::apiKey, 7 } };
    make();
    for (const auto& [action, seconds] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(DictationController::noticeSeconds(action), seconds);
        controller->showNotice(QStringLiteral("Note"), action);
        advance(std::chrono::milliseconds(qint64(seconds * 1000) - 200));
        EXPECT_EQ(pill->last().state, DictationPill::State::notice);
        advance(400ms);
        EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);
    }
}

TEST_F(DictationControllerTest, companionVoiceEntriesEndOnlyTheirOwnSession)
{
    make();
    ASSERT_TRUE(voiceEntries->startVoiceInstruction());
    settle();
    EXPECT_EQ(controller->coordinator().currentPurpose(), SessionPurpose::instruction);
    voiceEntries->stopReplyVoice();
    EXPECT_EQ(controller->coordinator().currentPurpose(), SessionPurpose::instruction);
    voiceEntries->cancelVoiceInstruction();
    settle();
    EXPECT_EQ(state(), DictationState::Kind::cancelled);

    advance(2s);
    ASSERT_TRUE(voiceEntries->startReplyVoice(std::nullopt));
    settle();
    EXPECT_EQ(controller->coordinator().currentPurpose(), SessionPurpose::reply);
    voiceEntries->cancelVoiceInstruction();
    EXPECT_EQ(controller->coordinator().currentPurpose(), SessionPurpose::reply);
    voiceEntries->stopReplyVoice();
    settle();
    EXPECT_NE(state(), DictationState::Kind::recording);
}

TEST_F(DictationControllerTest, theShortcutsAreBoundAtStartAndFollowANewCombination)
{
    make();
    int drafts = 0;
    QStringList writing;
    QObject::connect(
        dictationShortcuts, &DictationShortcuts::quickDraftToggleRequested, [&] { ++drafts; });
    QObject::connect(dictationShortcuts, &DictationShortcuts::writingToolsShortcutPressed,
        [&](const QString& name) { writing.append(name); });
    const QKeyCombination ctrlAlt(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N);

    // The built-in combinations are bound from the start.
    EXPECT_TRUE(globalShortcuts->press(ctrlAlt));
    EXPECT_EQ(drafts, 1);
    EXPECT_TRUE(globalShortcuts->press(
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)));
    EXPECT_EQ(writing, QStringList { QStringLiteral("writingTools") });

    // A name without a combination is bound once the user records one.
    ASSERT_TRUE(shortcuts->record(
        QStringLiteral("pasteLast"), Qt::Key_V, int(Qt::ControlModifier | Qt::AltModifier)));
    EXPECT_TRUE(
        globalShortcuts->press(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V)));
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(
        pill->lastNotice()->text, QStringLiteral("Nothing to paste yet — dictate something first"));
    ASSERT_TRUE(shortcuts->record(
        QStringLiteral("readScreenText"), Qt::Key_R, int(Qt::ControlModifier | Qt::AltModifier)));
    EXPECT_TRUE(
        globalShortcuts->press(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_R)));
    EXPECT_EQ(writing,
        (QStringList { QStringLiteral("writingTools"), QStringLiteral("readScreenText") }));

    // A new combination replaces the old one; a cleared shortcut acts no more.
    ASSERT_TRUE(shortcuts->record(
        QStringLiteral("quickDraft"), Qt::Key_D, int(Qt::ControlModifier | Qt::AltModifier)));
    EXPECT_FALSE(globalShortcuts->press(ctrlAlt));
    EXPECT_TRUE(
        globalShortcuts->press(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D)));
    EXPECT_EQ(drafts, 2);
    shortcuts->clear(QStringLiteral("quickDraft"));
    EXPECT_FALSE(
        globalShortcuts->press(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D)));

    // Once the controller is gone the bindings do nothing.
    controller.reset();
    EXPECT_TRUE(globalShortcuts->press(
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)));
    EXPECT_EQ(writing.size(), 2);
}

TEST_F(DictationControllerTest, theAskShortcutStartsASpokenRequestAndTheSecondPressEndsIt)
{
    struct Case
    {
        const char* name;
        bool key;
        bool voiceCommands;
        bool expectSession;
    };
    const Case cases[] = {
        { "key stored, voice commands on", true, true, true },
        { "no key", false, true, false },
        { "voice commands off", true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
        SettingsStore().write(c.voiceCommands, QStringLiteral("voiceCommands"));
        apiKey = c.key ? std::optional(QStringLiteral("AIza-test")) : std::nullopt;
        QStringList requests;
        auto scripted = std::make_shared<ScriptedAgent>();
        scripted->run = [&requests](QString spoken) -> QCoro::Task<AgentOutcome> {
            requests.append(spoken);
            co_return AgentOutcome { AgentOutcome::Case::answered, QStringLiteral("Done."), {} };
        };
        agent = scripted;
        controller.reset();
        make();
        int askPanel = 0;
        QObject::connect(dictationShortcuts, &DictationShortcuts::askVoiceQuestionRequested,
            [&] { ++askPanel; });
        services->upload.script.push_back(FakeTranscriptionService::success(
            QStringLiteral("what is on my calendar"), QStringLiteral("What is on my calendar?")));

        dictationShortcuts->handle(DictationShortcuts::askAI);
        settle();
        EXPECT_EQ(askPanel, c.expectSession ? 0 : 1);
        if (!c.expectSession) {
            EXPECT_EQ(state(), DictationState::Kind::idle);
            continue;
        }
        ASSERT_EQ(state(), DictationState::Kind::recording);
        EXPECT_TRUE(controller->coordinator().isAgent());
        dictationShortcuts->handle(DictationShortcuts::askAI);
        settle();
        EXPECT_NE(state(), DictationState::Kind::recording);
        EXPECT_EQ(askPanel, 0);
        test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
        settle();
        EXPECT_EQ(requests.size(), 1);
    }
}

TEST_F(DictationControllerTest, whatTheAgentLeftForTheLandingIsItsMessage)
{
    struct Case
    {
        const char* name;
        AgentLandingFacts facts;
        QString text;
        std::optional<PillAction> action;
    };
    const QString filled = QStringLiteral("Filled 2 of 4. Nothing's been sent.");
    const Case cases[] = {
        { "a form fill", { false, false, filled }, filled, PillAction::undoFill },
        { "the screen was not seen", { false, true, std::nullopt },
            QStringLiteral("Lumavert couldn't see your screen"), PillAction::screenRecording },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(true, QStringLiteral("hasCompletedOnboarding"));
        auto scripted = std::make_shared<ScriptedAgent>();
        scripted->run = [](QString) -> QCoro::Task<AgentOutcome> {
            co_return AgentOutcome { AgentOutcome::Case::answered, {}, {} };
        };
        scripted->facts = c.facts;
        agent = scripted;
        controller.reset();
        make();
        services->upload.script.push_back(FakeTranscriptionService::success(
            QStringLiteral("fill this in"), QStringLiteral("Fill this in.")));
        dictationShortcuts->handle(DictationShortcuts::askAI);
        settle();
        ASSERT_EQ(state(), DictationState::Kind::recording);
        dictationShortcuts->handle(DictationShortcuts::askAI);
        test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
        settle();
        const auto notice = pill->lastNotice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, c.text);
        EXPECT_EQ(notice->action, c.action);
        // Taken once: nothing is left for the next landing.
        EXPECT_EQ(scripted->facts, AgentLandingFacts {});
    }
}

TEST_F(DictationControllerTest, theAgentKeyTipIsOfferedOnceAfterAnEditRequestOverASelection)
{
    struct Case
    {
        const char* name;
        HotkeyKey key;
        QString typed;
        bool inCall;
        std::optional<QString> tip;
    };
    const Case cases[] = {
        { "please shorten, right Ctrl", HotkeyKey::rightControl,
            QStringLiteral("  Please shorten this paragraph"), false,
            QStringLiteral("To change selected text, hold Right Ctrl + Shift") },
        { "rewrite, right Alt", HotkeyKey::rightOption, QStringLiteral("rewrite it politely"),
            false, QStringLiteral("To change selected text, hold Right Alt + Ctrl") },
        { "plain words", HotkeyKey::rightControl, QStringLiteral("see you at noon"), false,
            std::nullopt },
        { "during a call", HotkeyKey::rightControl, QStringLiteral("fix the spelling"), true,
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().setHotkeyKey(c.key);
        controller.reset();
        make();
        neighbours.inCall = [&] { return c.inCall; };
        const auto shown = pill->shown.size();

        emit controller->coordinator().typedOverSelection(c.typed);
        advance(VoiceEntries::agentKeyTipDelay - 1ms);
        EXPECT_EQ(pill->shown.size(), shown);
        advance(1ms);
        EXPECT_EQ(
            UserDefaults::standard()->boolean(VoiceEntries::agentKeyTipShownKey).value_or(false),
            c.tip.has_value());
        if (!c.tip) {
            EXPECT_EQ(pill->shown.size(), shown);
            continue;
        }
        ASSERT_TRUE(pill->lastNotice());
        EXPECT_EQ(pill->lastNotice()->text, *c.tip);
        advance(4s);
        EXPECT_EQ(pill->last().state, DictationPill::State::idleDot);

        // Once ever.
        const auto after = pill->shown.size();
        emit controller->coordinator().typedOverSelection(c.typed);
        advance(2s);
        EXPECT_EQ(pill->shown.size(), after);
    }
}

TEST_F(DictationControllerTest, aTipStillWaitingEndsWithTheController)
{
    make();
    emit controller->coordinator().typedOverSelection(QStringLiteral("make it shorter"));
    controller.reset();
    settle();
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

// Three microphones, the built-in one the default.
void addMicrophones(FakeAudioDevices& devices)
{
    devices.setDevices({
        FakeAudioDevices::input(
            1, "Built-in Microphone", "alsa_input.pci", AudioTransport::builtIn),
        FakeAudioDevices::input(
            2, "Yeti Stereo Microphone", "alsa_input.usb-yeti", AudioTransport::usb),
        FakeAudioDevices::input(3, "WH-1000XM4", "bluez_input.00_1B", AudioTransport::bluetooth),
    });
    devices.setDefault(1);
}

TEST_F(DictationControllerTest, theMicrophoneIsChosenBeforeCaptureAndASilentOneIsLeft)
{
    addMicrophones(*micDevices);
    power->setLidClosed(true);
    make();
    // Started with the controller, the switcher already left the closed lid's microphone.
    EXPECT_EQ(micDevices->defaultInputDevice(), 2u);
    micDevices->setDefault(1);

    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    settle();
    ASSERT_EQ(state(), DictationState::Kind::recording);
    EXPECT_EQ(micDevices->defaultInputDevice(), 2u);
    EXPECT_EQ(controller->coordinator().coachingHint(),
        QStringLiteral("Lid closed, so using Yeti Stereo Microphone"));

    // The USB microphone delivers only zeros: the headset takes over and the user is asked again.
    services->engines.back()->onSilentInput(2);
    settle();
    EXPECT_EQ(micDevices->defaultInputDevice(), 3u);
    EXPECT_EQ(controller->coordinator().coachingHint(),
        QStringLiteral("Mic was silent, switched to WH-1000XM4. Say it again."));

    // A choice made while the user speaks waits for the end of the dictation.
    power->setLidClosed(false);
    SettingsStore().setMicMode(
        MicMode::fixed(QStringLiteral("alsa_input.pci"), QStringLiteral("Built-in Microphone")));
    settle();
    EXPECT_EQ(micDevices->defaultInputDevice(), 3u);
    EXPECT_TRUE(micSwitcher->pendingApply());
    advance(800ms);
    keys->releaseModifier(keyCode(HotkeyKey::rightControl));
    settle();
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    EXPECT_FALSE(micSwitcher->pendingApply());
    EXPECT_EQ(micDevices->defaultInputDevice(), 1u);
}

TEST_F(DictationControllerTest, musicIsQuietedWhileTheUserSpeaksAndPutBackAfter)
{
    SettingsStore().setQuietMusic(QuietMusic::always);
    outputs->addDevice(AudioOutputs::Device { 1, QStringLiteral("Built-in Audio"),
        QStringLiteral("alsa_output.pci.analog-stereo"), AudioTransport::builtIn,
        OutputRoute::speakers });
    outputs->setDefault(1);
    processes->setProcesses(
        { AudioProcessSnapshot { 10, 10, QStringLiteral("rhythmbox"), true, false } });
    // An earlier run ended with the output silenced.
    {
        MusicQuieter crashed(MusicQuieter::Services {
            outputs, processes, UserDefaults::standard(), &clock, ownPID });
        crashed.begin();
        crashed.waitForDone();
    }
    ASSERT_TRUE(outputs->controls(1).muted);
    make();
    musicQuieter->waitForDone();
    EXPECT_FALSE(outputs->controls(1).muted);
    EXPECT_FALSE(UserDefaults::standard()->data(MusicQuieter::pendingKey).has_value());

    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    settle();
    ASSERT_EQ(state(), DictationState::Kind::recording);
    musicQuieter->waitForDone();
    // Not before the microphone's audio flows.
    EXPECT_FALSE(outputs->controls(1).muted);
    services->engines.back()->onFirstAudio(0);
    settle();
    musicQuieter->waitForDone();
    EXPECT_TRUE(outputs->controls(1).muted);

    advance(800ms);
    keys->releaseModifier(keyCode(HotkeyKey::rightControl));
    settle();
    musicQuieter->waitForDone();
    EXPECT_FALSE(outputs->controls(1).muted);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
}

TEST_F(DictationControllerTest, quittingInTheMiddleOfADictationPutsTheSoundBack)
{
    SettingsStore().setQuietMusic(QuietMusic::always);
    outputs->addDevice(AudioOutputs::Device { 1, QStringLiteral("Built-in Audio"),
        QStringLiteral("alsa_output.pci.analog-stereo"), AudioTransport::builtIn,
        OutputRoute::speakers });
    outputs->setDefault(1);
    processes->setProcesses(
        { AudioProcessSnapshot { 10, 10, QStringLiteral("rhythmbox"), true, false } });
    make();
    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    settle();
    services->engines.back()->onFirstAudio(0);
    settle();
    musicQuieter->waitForDone();
    ASSERT_TRUE(outputs->controls(1).muted);

    controller.reset();
    EXPECT_FALSE(outputs->controls(1).muted);
    EXPECT_FALSE(UserDefaults::standard()->data(MusicQuieter::pendingKey).has_value());
}

TEST_F(DictationControllerTest, correctionsOfAPlainDictationTeachWordsThatThePillCanTakeBack)
{
    spelling->addLanguage(QStringLiteral("en_US"),
        { QStringLiteral("talk"), QStringLiteral("to"), QStringLiteral("the"),
            QStringLiteral("team") });
    FakeAccessibilityReader::Node field;
    field.role = Accessibility::Role::textField;
    field.text = QStringLiteral("Note: ");
    reader->add(QStringLiteral("field"), field);
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("talk to the korvex team"), QStringLiteral("talk to the korvex team")));
    insertion = std::make_shared<ReadableFieldInserter>(*reader, clock);
    make();

    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));
    ASSERT_TRUE(watcher->isWatching());

    const auto fieldElement = FakeAccessibilityReader::element(QStringLiteral("field"));
    const QString typed = reader->text(fieldElement, 0, -1, 100ms).value_or(QString());
    ASSERT_TRUE(typed.contains(QStringLiteral("korvex"))) << typed.toStdString();
    reader->changeText(QStringLiteral("field"), QString(typed).replace("korvex", "Corvex"));
    for (int second = 0; second < 5; ++second) {
        EXPECT_TRUE(watcher->isWatching());
        advance(1s);
    }
    ASSERT_FALSE(watcher->isWatching());
    ASSERT_TRUE(
        test::spinUntil([this] { return !controller->lastLearnedWords().isEmpty(); }, 2000));
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Added “Corvex” to Words"));
    EXPECT_EQ(pill->lastNotice()->action, PillAction::undoLearn);

    // Taken back, and never learned again.
    post(RestingPill::actionNotification, QStringLiteral("undoLearn"));
    settle();
    EXPECT_TRUE(DictionaryStore::entries().isEmpty());
    EXPECT_TRUE(LearningLedger().isRejected(QStringLiteral("Corvex")));
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("Removed “Corvex” from Words"));
}

// The next key-down judges the last field, but only once its own microphone started: the read
// of the field never delays the first frame.
TEST_F(DictationControllerTest, theLastFieldIsJudgedOnceTheNextMicrophoneStarted)
{
    spelling->addLanguage(QStringLiteral("en_US"),
        { QStringLiteral("talk"), QStringLiteral("to"), QStringLiteral("the"),
            QStringLiteral("team") });
    FakeAccessibilityReader::Node field;
    field.role = Accessibility::Role::textField;
    field.text = QStringLiteral("Note: ");
    reader->add(QStringLiteral("field"), field);
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("talk to the korvex team"), QStringLiteral("talk to the korvex team")));
    insertion = std::make_shared<ReadableFieldInserter>(*reader, clock);
    make();
    dictate();
    ASSERT_TRUE(watcher->isWatching());
    const auto fieldElement = FakeAccessibilityReader::element(QStringLiteral("field"));
    const QString typed = reader->text(fieldElement, 0, -1, 100ms).value_or(QString());
    reader->changeText(QStringLiteral("field"), QString(typed).replace("korvex", "Corvex"));

    std::optional<bool> watchingAtKeyDown;
    std::optional<int> startedWhenJudged;
    QObject::connect(
        &controller->coordinator(), &DictationCoordinator::stateChanged, controller.get(), [&] {
            if (controller->coordinator().state().kind() == DictationState::Kind::warming)
                watchingAtKeyDown = watcher->isWatching();
            if (!watcher->isWatching() && !startedWhenJudged)
                startedWhenJudged = services->engines.back()->startCalls;
        });
    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    settle();
    EXPECT_EQ(watchingAtKeyDown, std::optional(true));
    EXPECT_EQ(startedWhenJudged, std::optional(1));
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_TRUE(
        test::spinUntil([this] { return !controller->lastLearnedWords().isEmpty(); }, 2000));
    keys->releaseModifier(keyCode(HotkeyKey::rightControl));
    settle();
}

TEST_F(DictationControllerTest, dictatedDictionaryWordsCountAsUsedAndLeadTheNextVocabulary)
{
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Quillon")));
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Corvex")));
    services->upload.script.push_back(FakeTranscriptionService::success(
        QStringLiteral("ask corvex about it"), QStringLiteral("Ask Corvex about it.")));
    make();
    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));

    const auto entries = DictionaryStore::entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].useCount, std::nullopt);
    EXPECT_EQ(entries[1].useCount, std::optional<qint64>(1));
    EXPECT_EQ(entries[1].lastUsedAt, clock.now());
    EXPECT_EQ(DictionaryStore::rankedTerms(clock.now()),
        (QStringList { QStringLiteral("Corvex"), QStringLiteral("Quillon") }));
}

TEST_F(DictationControllerTest, aDictationTypedOfflineSaysSoAndKeepsItsRecordingForTheCloud)
{
    // Even where recordings are otherwise dropped as soon as their text is in.
    SettingsStore().setAudioRetentionDays(-1);
    services->upload.script.push_back(
        FakeTranscriptionService::failure(TranscriptionError::offline()));
    services->onDevice = OnDeviceTranscript { QStringLiteral("running late see you soon"),
        QStringLiteral("on-device/en-US") };
    make();
    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));
    ASSERT_EQ(inserter->calls.size(), 1u);
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text, QStringLiteral("No internet — typed on your computer"));

    const auto rows = controller->historyStore()->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
    const QString sessionFolder = rows[0].folderURL();
    EXPECT_TRUE(QFile::exists(FileLayout::audioCAF(sessionFolder)));
    const auto meta = SessionMeta::read(sessionFolder);
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->heardOnlyOnDevice());
}

TEST_F(DictationControllerTest, onlyAPlainDictationIsWatchedAndTheNextOneOrTheSettingEndsIt)
{
    FakeAccessibilityReader::Node field;
    field.role = Accessibility::Role::textField;
    field.text = QString();
    reader->add(QStringLiteral("field"), field);
    const QString spoken = QStringLiteral("talk to the korvex team");
    const QString rambling = QStringLiteral("so basically we should meet on tuesday to plan it");
    for (const QString& said : { spoken, spoken, rambling })
        services->upload.script.push_back(FakeTranscriptionService::success(said, said));
    insertion = std::make_shared<ReadableFieldInserter>(*reader, clock);
    make();

    // The next dictation concludes the watch as it begins.
    dictate();
    ASSERT_TRUE(watcher->isWatching());
    keys->pressModifier(keyCode(HotkeyKey::rightControl));
    settle();
    EXPECT_FALSE(watcher->isWatching());
    advance(800ms);
    keys->releaseModifier(keyCode(HotkeyKey::rightControl));
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    ASSERT_TRUE(watcher->isWatching());

    // Turning learning off ends the watch.
    SettingsStore().setLearnWords(false);
    settle();
    EXPECT_FALSE(watcher->isWatching());

    // A text the finishing step changed is not the speech model's to learn from.
    SettingsStore().setLearnWords(true);
    SettingsStore().setWritingMode(WritingMode::polished);
    controller.reset();
    finisher
        = std::make_shared<FixedFinishing>(QStringLiteral("Let's meet on Tuesday to plan it."));
    services->nextTake = speechTake(5.0);
    make();
    std::optional<DictationLanding> landed;
    QObject::connect(&controller->coordinator(), &DictationCoordinator::landed,
        [&landed](const DictationLanding& landing) { landed = landing; });
    dictate();
    ASSERT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted));
    ASSERT_TRUE(landed && landed->finish);
    EXPECT_FALSE(watcher->isWatching());
}

} // namespace
} // namespace lumavert
