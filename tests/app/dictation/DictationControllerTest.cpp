#include "app/dictation/DictationController.h"

#include "app/shell/LumavertPause.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/RetryQueue.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "platform/fake/FakePowerState.h"
#include "tests/support/FakeCaptureEngine.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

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

    const Shown& last() const { return shown.back(); }
    std::optional<Shown> lastNotice() const
    {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->state == State::notice || it->state == State::error)
                return *it;
        return std::nullopt;
    }

    std::vector<Shown> shown;
    std::vector<StatusItem> statusItems;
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

    AudioCaptureResult nextTake;
    FakeTranscriptionService upload;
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
        ASSERT_TRUE(folder.isValid());
        // Sessions of earlier tests would be recovered at launch.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    }

    void TearDown() override
    {
        controller.reset();
        settle();
        qputenv("XDG_DATA_HOME", m_dataHome);
    }

    QByteArray m_dataHome;

    DictationController& make(bool openMain = false)
    {
        DictationController::Options options;
        options.services.capture = services;
        options.services.transcription = services;
        options.services.insertion = inserter;
        options.pill = pill;
        options.keyEvents = keys;
        options.makeNetworkMonitor = [this] {
            auto monitor
                = std::make_unique<FakeNetworkMonitor>(NetworkMonitor::PathStatus::satisfied);
            monitors.push_back(monitor.get());
            return monitor;
        };
        options.historyPath = folder.filePath(QStringLiteral("history.sqlite"));
        options.apiKey = [this] { return apiKey; };
        options.accessibilityTrusted = [this] { return trusted; };
        options.microphoneAuthorized = [this] { return microphone; };
        options.playEarcon = [this](DictationController::Earcon e) { earcons.push_back(e); };
        options.clock = &clock;
        controller = std::make_unique<DictationController>(std::move(options));
        controller->onShowOnboarding = [this] { ++onboardingShown; };
        controller->onOpenMain = [this](MainSection section) { opened.push_back(section); };
        controller->onStatusChange = [this](const QString& line) { statusLines.push_back(line); };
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

    QTemporaryDir folder;
    FakeClock clock;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<FakeInserter> inserter;
    std::shared_ptr<RecordingPill> pill;
    std::shared_ptr<FakeKeyEvents> keys;
    std::optional<QString> apiKey = QStringLiteral("AIza-test");
    bool trusted = true;
    bool microphone = true;
    std::vector<DictationController::Earcon> earcons;
    int onboardingShown = 0;
    std::vector<MainSection> opened;
    std::vector<QString> statusLines;
    std::vector<FakeNetworkMonitor*> monitors;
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
    };
    const Case cases[] = {
        { "new user with every permission", false, false, true, true, true, false, false },
        { "ready, launched by the user", true, false, true, true, false, true, true },
        { "ready, started at login", true, true, true, false, false, true, false },
        { "key but accessibility off", true, true, false, true, true, false, false },
        { "onboarded without a key", false, true, true, true, false, true, true },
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
        controller.reset();
        monitors.clear();
        make(c.userLaunch);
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
    advance(std::chrono::milliseconds(
        qint64(DictationController::rateLimitRetrySeconds * 1000) - 1000));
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
    EXPECT_TRUE(pill->lastNotice()->text.endsWith(QStringLiteral(" — resume from the menu bar")));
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
    ASSERT_TRUE(controller->retryQueue());
    controller->retryQueue()->onDrained(2);
    EXPECT_FALSE(pill->lastNotice());

    controller->handle(HotkeyIntent::finalize);
    test::spinUntil([this] { return controller->coordinator().state().isTerminal(); }, 3000);
    settle();
    ASSERT_TRUE(pill->lastNotice());
    EXPECT_EQ(pill->lastNotice()->text,
        QStringLiteral("2 queued dictations are ready. They're in Dictation."));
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
        controller->onboardingAtTalkKey = [&] { return onboarding; };
        controller->writingToolsTakeTalkKey = [&] { return writingTools; };
        if (c.paused)
            LumavertPause::shared().pause(
                LumavertPause::Duration::indefinitely, QDateTime::currentDateTimeUtc());

        keys->pressModifier(keyCode(HotkeyKey::rightControl));
        settle();
        EXPECT_EQ(state(), DictationState::Kind::idle);
        const auto notice = pill->lastNotice();
        EXPECT_EQ(notice.has_value(), c.pauseNotice);
        if (notice) {
            EXPECT_TRUE(notice->text.endsWith(QStringLiteral(" — resume from the menu bar")));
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
        controller->onboardingAtTalkKey = nullptr;
        controller->writingToolsTakeTalkKey = nullptr;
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
