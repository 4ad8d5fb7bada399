#include "tests/scenario/DictationScenario.h"

#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeKeyboardGrab.h"
#include "platform/fake/FakeWorkspace.h"

namespace lumavert::test {
namespace {

// A finishing request that answers only when the test says so.
struct HeldFinish
{
    struct Gate
    {
        std::coroutine_handle<> handle;
        bool released = false;
    };
    struct Wait
    {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->released; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { gate->handle = handle; }
        void await_resume() const noexcept { }
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int calls = 0;

    void release()
    {
        gate->released = true;
        if (gate->handle)
            std::exchange(gate->handle, {}).resume();
    }
};

// A coroutine lambda must not capture: its frame would point into the closure object, which may
// be gone when it resumes. The state is handed over as parameters instead.
QCoro::Task<FinishResult> heldFinish(std::shared_ptr<HeldFinish> held, QString text)
{
    ++held->calls;
    HeldFinish::Wait wait { held->gate };
    co_await wait;
    co_return FinishResult::finished(text + QStringLiteral(" (finished)"));
}

class CancelScenario : public DictationScenario
{
protected:
    void speakFor(std::chrono::milliseconds duration) { advance(duration); }
};

// The microphone starts with the key: a cancel before the dictation went on stops it at once.
TEST_F(CancelScenario, CancelWhileWarmingStopsTheEngineAndKeepsNothing)
{
    make();
    ASSERT_TRUE(coordinator->handle(HotkeyIntent::begin));
    const QString folder = *coordinator->activeSessionFolder();
    coordinator->handle(HotkeyIntent::cancel);
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    EXPECT_EQ(engine().startCalls, 1);
    EXPECT_EQ(engine().stopCalls, 1);
    EXPECT_FALSE(exists(folder));
    EXPECT_EQ(discarded.size(), 1u);
    EXPECT_TRUE(inserter->calls.empty());
}

TEST_F(CancelScenario, CancelledRecordingIsKeptOnlyFromTenSeconds)
{
    struct Case
    {
        double seconds;
        bool kept;
    };
    const Case cases[] = { { 3.0, false }, { 9.99, false }, { 10.0, true }, { 12.0, true } };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        nextStop = speechTake(c.seconds);
        discarded.clear();
        const QString folder = press();
        speakFor(std::chrono::milliseconds(qint64(c.seconds * 1000)));
        coordinator->handle(HotkeyIntent::cancel);
        settle();
        EXPECT_EQ(coordinator->state(), DictationState::cancelled());
        EXPECT_EQ(engine().stopCalls, 1);
        EXPECT_FALSE(coordinator->session().has_value());
        EXPECT_EQ(exists(folder), c.kept);
        EXPECT_EQ(discarded.size(), c.kept ? 0u : 1u);
        if (c.kept) {
            const auto meta = record(folder);
            ASSERT_TRUE(meta.has_value());
            EXPECT_EQ(meta->status, SessionMeta::Status::cancelled);
            EXPECT_EQ(meta->audioDurationSeconds, std::optional(c.seconds));
        }
        EXPECT_TRUE(transcription->calls.empty());
    }
}

TEST_F(CancelScenario, CancelDuringTrailingCaptureEndsItAtTheNextPass)
{
    nextStop = speechTake(3.0);
    make();
    const QString folder = press();
    engine().level(0.6f);
    settle();
    release();
    ASSERT_EQ(coordinator->state(), DictationState::finalizing());
    EXPECT_EQ(engine().stopCalls, 0);

    coordinator->handle(HotkeyIntent::cancel);
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    advance(std::chrono::milliseconds(60));
    EXPECT_EQ(engine().stopCalls, 1);
    EXPECT_FALSE(coordinator->session().has_value());
    EXPECT_FALSE(exists(folder));
    EXPECT_TRUE(transcription->calls.empty());
    EXPECT_TRUE(inserter->calls.empty());
}

TEST_F(CancelScenario, CancelWhileTheUploadIsPendingTypesNothing)
{
    transcription->holdCalls = true;
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("late"), QStringLiteral("Late.")));
    make();
    press();
    release();
    ASSERT_TRUE(transcription->hasHeldCall());
    coordinator->handle(HotkeyIntent::cancel);
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    transcription->release();
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    EXPECT_FALSE(coordinator->lastResult().has_value());
}

TEST_F(CancelScenario, CancelWhileFinishingTypesNothing)
{
    auto held = std::make_shared<HeldFinish>();
    finish = [held](QString text, FinishingPlan, DictationContext, SendScope) {
        return heldFinish(held, text);
    };
    // Three Latin words bound for Russian always make a plan.
    context.outputLanguage = QStringLiteral("ru");
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("a b c"), QStringLiteral("A b c.")));
    make();
    press();
    release();
    ASSERT_EQ(held->calls, 1);
    ASSERT_EQ(coordinator->state(), DictationState::transcribing());
    coordinator->handle(HotkeyIntent::cancel);
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    held->release();
    settle();
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
}

TEST_F(CancelScenario, LateFinishingIsDroppedAtItsDeadlineAndTheSpokenTextIsTyped)
{
    auto held = std::make_shared<HeldFinish>();
    finish = [held](QString text, FinishingPlan, DictationContext, SendScope) {
        return heldFinish(held, text);
    };
    // Three Latin words bound for Russian always make a plan.
    context.outputLanguage = QStringLiteral("ru");
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("a b c"), QStringLiteral("A b c.")));
    make();
    press();
    release();
    // Six characters get 6 / 150 + 4 seconds.
    advance(std::chrono::milliseconds(4039));
    EXPECT_TRUE(inserter->calls.empty());
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("A b c."));
    held->release();
    settle();
    EXPECT_EQ(inserter->calls.size(), 1u);
}

TEST_F(CancelScenario, CancelWhileInsertingIsRefusedAndTheInsertionEnds)
{
    inserter->holdInsert = true;
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("typed"), QStringLiteral("Typed.")));
    make();
    const QString folder = press();
    release();
    ASSERT_EQ(coordinator->state(), DictationState::inserting());
    coordinator->cancel(QStringLiteral("Cancelled"));
    EXPECT_EQ(coordinator->state(), DictationState::inserting());
    EXPECT_EQ(coordinator->coachingHint(), std::optional(QStringLiteral("Cancelled")));
    inserter->release();
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
    EXPECT_EQ(record(folder)->status, SessionMeta::Status::inserted);
}

TEST_F(CancelScenario, LateAnswersOfACancelledSessionLeaveTheNextOneAlone)
{
    transcription->holdCalls = true;
    transcription->script.push_back(
        FakeTranscriptionService::success(QStringLiteral("old"), QStringLiteral("Old.")));
    liveEnabled = true;
    liveOpenError = QStringLiteral("refused");
    make();
    const QString oldFolder = press();
    auto oldLive = live;
    release();
    ASSERT_TRUE(transcription->hasHeldCall());
    coordinator->handle(HotkeyIntent::cancel);

    liveOpenError.reset();
    transcription->holdCalls = false;
    const QString newFolder = press();
    ASSERT_NE(oldFolder, newFolder);
    ASSERT_EQ(coordinator->state(), DictationState::recording(false));
    const auto before = record(newFolder);

    transcription->release();
    oldLive->partial(QStringLiteral("old words"));
    settle();
    EXPECT_EQ(coordinator->state(), DictationState::recording(false));
    EXPECT_TRUE(coordinator->liveActiveForSession());
    EXPECT_TRUE(coordinator->partialTranscript().isEmpty());
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(record(newFolder), before);
}

TEST_F(CancelScenario, ShortTapAndAccidentalChordFollowTheState)
{
    SettingsStore().setDoubleTapLock(false);
    make();
    coordinator->handle(HotkeyIntent::shortTapHint);
    const QString hint = QStringLiteral("Hold to talk · tap Space while holding for hands-free");
    EXPECT_EQ(coordinator->coachingHint(), std::optional(hint));
    EXPECT_EQ(coordinator->state(), DictationState::idle());

    press();
    coordinator->handle(HotkeyIntent::shortTapHint);
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    EXPECT_EQ(coordinator->coachingHint(), std::optional(hint));

    ASSERT_TRUE(coordinator->handle(HotkeyIntent::begin));
    coordinator->handle(HotkeyIntent::abortAccidental);
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    EXPECT_FALSE(coordinator->coachingHint().has_value());
    settle();
    EXPECT_EQ(engines.back()->stopCalls, 1) << "the chord's microphone kept running";
}

TEST_F(CancelScenario, HeldKeyboardRefusesTheDictationAndNamesTheHolder)
{
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->setProcessName(4242, "pinentry-gtk-2");
    Workspace::install(workspace);
    struct Case
    {
        const char* name;
        std::optional<qint32> holder;
        QString hint;
    };
    const Case cases[] = {
        { "holder unknown", std::nullopt,
            QStringLiteral("Can't dictate here — another app has secure input on") },
        { "holder named", 4242,
            QStringLiteral("pinentry-gtk-2 has secure input on. Click out of any password field "
                           "in pinentry-gtk-2.") },
    };
    for (const Case& c : cases) {
        auto grab = std::make_shared<FakeKeyboardGrab>();
        grab->held = true;
        grab->holder = c.holder;
        KeyboardGrab::install(grab);
        make();
        EXPECT_FALSE(coordinator->handle(HotkeyIntent::begin)) << c.name;
        settle();
        EXPECT_EQ(coordinator->coachingHint(), std::optional(c.hint)) << c.name;
        EXPECT_TRUE(engines.empty()) << c.name << ": the microphone was opened";
        EXPECT_EQ(coordinator->state(), DictationState::idle()) << c.name;
    }

    // Let go: the next key-down dictates.
    KeyboardGrab::install(nullptr);
    press();
    EXPECT_EQ(engines.size(), 1u);
    EXPECT_FALSE(coordinator->coachingHint().has_value());
    Workspace::install(nullptr);
}

} // namespace
} // namespace lumavert::test
