#include "core/input/EventTapEngine.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeySynthesizer.h"

#include "tests/core/input/HotkeyIntentPrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using D = KeyEvents::Disposition;
using I = HotkeyIntent;
using K = KeyEvents::Key;

// A letter: none of the keys the watcher tells apart.
constexpr K keyA = K::other;

class EventTapEngineTest : public testing::Test
{
protected:
    void SetUp() override { makeEngine(HotkeyKey::rightControl); }

    void makeEngine(HotkeyKey key)
    {
        engine.reset();
        engine = std::make_unique<EventTapEngine>(key, keyboard, clock);
        // Without a context: heard on the thread that tells them.
        QObject::connect(
            engine.get(), &EventTapEngine::intentDetected, [this](HotkeyIntent intent) {
                std::lock_guard lock(mutex);
                intents.push_back(intent);
            });
        QObject::connect(engine.get(), &EventTapEngine::tapRevived, [this] { ++revived; });
        QObject::connect(
            engine.get(), &EventTapEngine::writingToolsGesture, [this] { ++gestures; });
        QObject::connect(
            engine.get(), &EventTapEngine::windowEscapePressed, [this] { ++windowEscapes; });
    }

    void startEngine() { ASSERT_TRUE(engine->start()); }

    // Timer work is handed to the timer queue; let it arm before time moves.
    void advance(std::chrono::milliseconds by)
    {
        engine->drainTimerQueue();
        clock.advance(by);
    }

    std::vector<HotkeyIntent> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(intents, {});
    }

    D talkDown() { return keyboard.pressModifier(K::rightControl); }
    D talkUp() { return keyboard.releaseModifier(K::rightControl); }

    FakeClock clock;
    FakeKeyEvents keyboard;
    std::unique_ptr<EventTapEngine> engine;
    std::mutex mutex;
    std::vector<HotkeyIntent> intents;
    int revived = 0;
    int gestures = 0;
    int windowEscapes = 0;
};

TEST_F(EventTapEngineTest, HoldBeginsAndReleaseFinalizesWithoutReachingTheApplication)
{
    startEngine();
    EXPECT_EQ(talkDown(), D::swallow);
    EXPECT_EQ(take(), std::vector { I::begin });
    advance(600ms);
    EXPECT_EQ(talkUp(), D::swallow);
    EXPECT_EQ(take(), std::vector { I::finalize });
    EXPECT_TRUE(keyboard.passed().empty());
}

TEST_F(EventTapEngineTest, QuickTapWaitsForTheSecondPressUntilTheWindowCloses)
{
    engine->setDoubleTapLockEnabled(true);
    startEngine();
    talkDown();
    advance(100ms);
    talkUp();
    EXPECT_EQ(take(), std::vector { I::begin });
    advance(499ms);
    EXPECT_TRUE(take().empty());
    advance(1ms);
    EXPECT_EQ(take(), std::vector { I::shortTapHint });
}

TEST_F(EventTapEngineTest, DoubleTapLocksAndCancelsTheTimerThenReturnFinalizes)
{
    engine->setDoubleTapLockEnabled(true);
    startEngine();
    talkDown();
    advance(100ms);
    talkUp();
    advance(200ms);
    talkDown();
    EXPECT_EQ(take(), (std::vector { I::begin, I::lockIn }));
    advance(50ms);
    talkUp();
    advance(2000ms);
    EXPECT_TRUE(take().empty()) << "the cancelled timer must not fire";

    EXPECT_EQ(keyboard.typeKey(K::space), D::pass);
    EXPECT_TRUE(take().empty()) << "Space while locked is an ordinary key";
    EXPECT_EQ(keyboard.typeKey(K::returnKey), D::swallow);
    EXPECT_EQ(take(), std::vector { I::finalize });
}

TEST_F(EventTapEngineTest, ResetWhileWaitingLeavesTheTimerQuiet)
{
    engine->setDoubleTapLockEnabled(true);
    startEngine();
    talkDown();
    advance(100ms);
    talkUp();
    take();
    engine->resetGrammar();
    advance(1000ms);
    EXPECT_TRUE(take().empty());
}

TEST_F(EventTapEngineTest, SwallowedKeysFollowThePhase)
{
    using S = KeyEvents::Swallowing;
    engine->setTapToToggleEnabled(true);
    startEngine();
    EXPECT_EQ(keyboard.swallowing(), S {});
    talkDown();
    EXPECT_EQ(keyboard.swallowing(), (S { true, false, true, false }));
    advance(100ms);
    talkUp(); // locks at once
    EXPECT_EQ(keyboard.swallowing(), (S { true, false, false, true }));
    keyboard.typeKey(K::escape);
    EXPECT_EQ(keyboard.swallowing(), S {});

    engine->setWindowWantsEscape(true);
    EXPECT_EQ(keyboard.swallowing(), (S { false, true, false, false }));
    engine->setExternalSessionActive(true);
    EXPECT_EQ(keyboard.swallowing(), (S { true, true, false, false }));
    engine->stop();
    EXPECT_EQ(keyboard.swallowing(), S {});
}

TEST_F(EventTapEngineTest, KeyTypedDuringAHoldReachesTheApplicationAndAbortsEarly)
{
    startEngine();
    talkDown();
    advance(999ms);
    EXPECT_EQ(keyboard.typeKey(keyA), D::pass);
    EXPECT_EQ(take(), (std::vector { I::begin, I::abortAccidental }));
    EXPECT_EQ(talkUp(), D::swallow);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(keyboard.passed().size(), 1u);
}

TEST_F(EventTapEngineTest, KeyTypedLateInAHoldLeavesTheDictationRunning)
{
    startEngine();
    talkDown();
    advance(1000ms);
    EXPECT_EQ(keyboard.typeKey(keyA), D::pass);
    talkUp();
    EXPECT_EQ(take(), (std::vector { I::begin, I::finalize }));
}

TEST_F(EventTapEngineTest, ReturnWhileHoldingPassesAndAborts)
{
    startEngine();
    talkDown();
    advance(200ms);
    EXPECT_EQ(keyboard.typeKey(K::returnKey), D::pass);
    EXPECT_EQ(take(), (std::vector { I::begin, I::abortAccidental }));
}

TEST_F(EventTapEngineTest, SpaceWhileHoldingLocksAndIsSwallowed)
{
    startEngine();
    talkDown();
    advance(200ms);
    EXPECT_EQ(keyboard.typeKey(K::space), D::swallow);
    talkUp();
    EXPECT_EQ(take(), (std::vector { I::begin, I::lockIn }));
    EXPECT_EQ(keyboard.typeKey(K::keypadEnter), D::swallow);
    EXPECT_EQ(take(), std::vector { I::finalize });
}

TEST_F(EventTapEngineTest, OtherModifierDuringAHoldPassesAndChangesNothing)
{
    startEngine();
    talkDown();
    advance(100ms);
    EXPECT_EQ(keyboard.pressModifier(K::leftAlt), D::pass);
    EXPECT_EQ(keyboard.releaseModifier(K::leftAlt), D::pass);
    advance(500ms);
    EXPECT_EQ(talkUp(), D::swallow);
    EXPECT_EQ(take(), (std::vector { I::begin, I::finalize }));
    EXPECT_EQ(keyboard.passed().size(), 2u);
}

TEST_F(EventTapEngineTest, SyntheticAndRepeatedKeysNeverAbort)
{
    FakeKeySynthesizer synthesizer;
    synthesizer.attach(&keyboard);
    startEngine();
    talkDown();
    advance(100ms);
    const auto v = KeySynthesizer::Key::ofLetter(u'v');
    EXPECT_TRUE(synthesizer.keyDown(v, KeySynthesizer::control));
    EXPECT_TRUE(synthesizer.keyUp(v, KeySynthesizer::control));
    EXPECT_EQ(keyboard.typeKey(keyA, 0, true), D::pass);
    advance(500ms);
    talkUp();
    EXPECT_EQ(take(), (std::vector { I::begin, I::finalize }));
}

struct EscapeCase
{
    const char* name;
    bool holdTalkKey;
    bool externalSession;
    bool windowWantsEscape;
    std::optional<K> heldModifier;
    D disposition;
    std::vector<HotkeyIntent> intents;
    int windowEscapes;
};

void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class EscapeRoutes : public EventTapEngineTest, public testing::WithParamInterface<EscapeCase>
{
};

TEST_P(EscapeRoutes, EscapeGoesWhereItBelongs)
{
    const EscapeCase& c = GetParam();
    startEngine();
    engine->setExternalSessionActive(c.externalSession);
    engine->setWindowWantsEscape(c.windowWantsEscape);
    if (c.heldModifier)
        keyboard.pressModifier(*c.heldModifier);
    if (c.holdTalkKey)
        talkDown();
    take();
    EXPECT_EQ(keyboard.typeKey(K::escape), c.disposition);
    EXPECT_EQ(take(), c.intents);
    EXPECT_EQ(windowEscapes, c.windowEscapes);
}

INSTANTIATE_TEST_SUITE_P(Table, EscapeRoutes,
    testing::Values(EscapeCase { "IdleReachesTheApplication", false, false, false, std::nullopt,
                        D::pass, {}, 0 },
        EscapeCase {
            "SessionCancels", true, false, true, std::nullopt, D::swallow, { I::cancel }, 0 },
        EscapeCase {
            "TranscribingCancels", false, true, false, std::nullopt, D::swallow, { I::cancel }, 0 },
        EscapeCase { "PanelCloses", false, false, true, std::nullopt, D::swallow, {}, 1 },
        EscapeCase { "PanelWithCommandReachesTheApplication", false, false, true, K::leftSuper,
            D::pass, {}, 0 },
        EscapeCase { "PanelWithShiftReachesTheApplication", false, false, true, K::rightShift,
            D::pass, {}, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct ChordCase
{
    const char* name;
    HotkeyKey talkKey;
    K chordKey;
    std::chrono::milliseconds after;
    bool marks;
};

void PrintTo(const ChordCase& c, std::ostream* out)
{
    *out << c.name;
}

class AgentChords : public EventTapEngineTest, public testing::WithParamInterface<ChordCase>
{
};

TEST_P(AgentChords, ChordKeySoonAfterTheTalkKeyMarksTheAgent)
{
    const ChordCase& c = GetParam();
    makeEngine(c.talkKey);
    startEngine();
    const K talkCode = keyCode(c.talkKey);
    EXPECT_EQ(keyboard.pressModifier(talkCode), D::swallow);
    advance(c.after);
    EXPECT_EQ(keyboard.pressModifier(c.chordKey), D::pass);
    std::vector<HotkeyIntent> expected { I::begin };
    if (c.marks)
        expected.push_back(I::markAgent);
    EXPECT_EQ(take(), expected);
    // Releasing the chord key changes nothing.
    EXPECT_EQ(keyboard.releaseModifier(c.chordKey), D::pass);
    EXPECT_TRUE(take().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, AgentChords,
    testing::Values(
        ChordCase { "ControlAtTheWindow", HotkeyKey::rightCommand, K::leftControl, 300ms, true },
        ChordCase { "ControlPastTheWindow", HotkeyKey::rightCommand, K::leftControl, 310ms, false },
        ChordCase { "RightControlWithFn", HotkeyKey::fn, K::rightControl, 0ms, true },
        ChordCase { "ShiftWithRightControl", HotkeyKey::rightControl, K::rightShift, 300ms, true },
        ChordCase { "ControlIsNothingSpecialWithRightControl", HotkeyKey::rightControl,
            K::leftControl, 100ms, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTapEngineTest, ChordHeldBeforeThePressMarksAfterBegin)
{
    startEngine();
    keyboard.pressModifier(K::leftShift);
    advance(5000ms);
    talkDown();
    EXPECT_EQ(take(), (std::vector { I::begin, I::markAgent }));
}

TEST_F(EventTapEngineTest, WritingToolsDoubleTapOpensOnlyWhenNoDictationRuns)
{
    engine->setWritingToolsKey(HotkeyKey::rightOption);
    startEngine();
    auto doubleTap = [this] {
        EXPECT_EQ(keyboard.pressModifier(K::rightAlt), D::pass);
        advance(100ms);
        keyboard.releaseModifier(K::rightAlt);
        advance(100ms);
        keyboard.pressModifier(K::rightAlt);
        advance(100ms);
        EXPECT_EQ(keyboard.releaseModifier(K::rightAlt), D::pass);
        advance(1000ms);
    };
    doubleTap();
    EXPECT_EQ(gestures, 1);

    engine->setExternalSessionActive(true); // the core still transcribes
    doubleTap();
    EXPECT_EQ(gestures, 1);
    engine->setExternalSessionActive(false);

    engine->setTapToToggleEnabled(true);
    talkDown();
    advance(100ms);
    talkUp(); // locked
    doubleTap();
    EXPECT_EQ(gestures, 1);
    EXPECT_EQ(take(), (std::vector { I::begin, I::lockIn }));
}

TEST_F(EventTapEngineTest, AnythingBetweenTheTapsCancelsTheWritingToolsGesture)
{
    engine->setWritingToolsKey(HotkeyKey::rightOption);
    startEngine();
    const std::function<void()> interruptions[] = {
        [this] { keyboard.typeKey(keyA); },
        [this] { keyboard.pressModifier(K::leftShift); },
    };
    for (const auto& interrupt : interruptions) {
        keyboard.pressModifier(K::rightAlt);
        keyboard.releaseModifier(K::rightAlt);
        interrupt();
        keyboard.pressModifier(K::rightAlt);
        keyboard.releaseModifier(K::rightAlt);
        keyboard.releaseModifier(K::leftShift);
        advance(1000ms);
    }
    EXPECT_EQ(gestures, 0);
}

TEST_F(EventTapEngineTest, GlobeKeyDownPassesWithoutInterrupting)
{
    makeEngine(HotkeyKey::fn);
    engine->setWritingToolsKey(HotkeyKey::rightOption);
    startEngine();
    keyboard.pressModifier(K::rightAlt);
    keyboard.releaseModifier(K::rightAlt);
    EXPECT_EQ(keyboard.typeKey(K::globe), D::pass);
    keyboard.pressModifier(K::rightAlt);
    keyboard.releaseModifier(K::rightAlt);
    EXPECT_EQ(gestures, 1);

    EXPECT_EQ(keyboard.pressModifier(K::function), D::swallow);
    EXPECT_EQ(keyboard.typeKey(K::globe), D::pass);
    advance(400ms);
    keyboard.releaseModifier(K::function);
    EXPECT_EQ(take(), (std::vector { I::begin, I::finalize }));
}

TEST_F(EventTapEngineTest, WritingToolsKeyNeverEqualsTheTalkKey)
{
    engine->setWritingToolsKey(HotkeyKey::rightControl);
    EXPECT_EQ(engine->writingToolsKey(), std::nullopt);
    engine->setWritingToolsKey(HotkeyKey::rightOption);
    engine->setKey(HotkeyKey::rightOption);
    EXPECT_EQ(engine->writingToolsKey(), std::nullopt);
}

TEST_F(EventTapEngineTest, ChangingTheTalkKeyWhileHeldTakesTheNewKeysNextChangeAsAPress)
{
    startEngine();
    talkDown();
    engine->setKey(HotkeyKey::rightOption);
    EXPECT_EQ(keyboard.pressModifier(K::rightAlt), D::swallow);
    EXPECT_EQ(talkUp(), D::pass) << "right Control is no longer the talk key";
    advance(600ms);
    EXPECT_EQ(keyboard.releaseModifier(K::rightAlt), D::swallow);
    // The processor kept its phase: the old press ends with the new key's release. Right Control,
    // still held, is the new key's chord modifier.
    EXPECT_EQ(take(), (std::vector { I::begin, I::markAgent, I::finalize }));
}

TEST_F(EventTapEngineTest, FailedStartIsDeniedAndARetryStartsAfresh)
{
    keyboard.failNextStart(QStringLiteral("no display"));
    EXPECT_FALSE(engine->start());
    EXPECT_EQ(engine->state(), EventTapEngine::State::permissionDenied);
    EXPECT_EQ(talkDown(), D::pass);
    talkUp();

    EXPECT_TRUE(engine->start());
    EXPECT_EQ(engine->state(), EventTapEngine::State::running);
    EXPECT_EQ(keyboard.startCount(), 2);
    EXPECT_TRUE(engine->start()) << "a running tap is not created twice";
    EXPECT_EQ(keyboard.startCount(), 2);
}

TEST_F(EventTapEngineTest, TapThatReportsLateWorksWithoutTheHealthCheck)
{
    keyboard.stayQuietOnNextStart();
    EXPECT_FALSE(engine->start()); // waits its two seconds
    keyboard.reportRunning();
    EXPECT_EQ(engine->state(), EventTapEngine::State::running);
    EXPECT_EQ(talkDown(), D::swallow);
    EXPECT_EQ(take(), std::vector { I::begin });

    keyboard.disableSilently();
    advance(20s);
    EXPECT_EQ(revived, 0);
}

TEST_F(EventTapEngineTest, DisabledTapIsRevivedByItsNoticeOrByTheHealthCheck)
{
    startEngine();
    keyboard.disableWithNotice();
    EXPECT_TRUE(keyboard.isEnabled());
    EXPECT_EQ(revived, 1);

    keyboard.disableSilently();
    advance(4999ms);
    EXPECT_EQ(revived, 1);
    advance(1ms);
    EXPECT_TRUE(keyboard.isEnabled());
    EXPECT_EQ(revived, 2);
    advance(5000ms);
    EXPECT_EQ(revived, 2) << "a healthy tap is left alone";
}

TEST_F(EventTapEngineTest, ATapSwitchedOffOnlyWithANoticeHasNoHealthCheck)
{
    keyboard.setDisabledOnlyWithNotice();
    startEngine();
    engine->drainTimerQueue();
    EXPECT_EQ(clock.pendingSleepers(), 0) << "nothing wakes the engine at rest";
    keyboard.disableWithNotice();
    EXPECT_TRUE(keyboard.isEnabled());
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(talkDown(), D::swallow);
    EXPECT_EQ(take(), std::vector { I::begin });
}

TEST_F(EventTapEngineTest, StopTearsTheTapDown)
{
    startEngine();
    engine->stop();
    EXPECT_EQ(engine->state(), EventTapEngine::State::stopped);
    EXPECT_FALSE(keyboard.isStarted());
    EXPECT_EQ(talkDown(), D::pass);
    EXPECT_TRUE(take().empty());
}

TEST_F(EventTapEngineTest, KeysTheKeyboardCannotReportAreUnavailable)
{
    keyboard.setUnobservable(K::function);
    EXPECT_FALSE(engine->isKeyAvailable(HotkeyKey::fn));
    EXPECT_TRUE(engine->isKeyAvailable(HotkeyKey::rightControl));
}

// What the desktop portal's tap gives for shortcuts typed on KDE Plasma 5.27, with the times (ms
// from the first key) at which it gave them there. KDE ends Ctrl's shortcut at the release of a
// letter pressed with it, and at the press of a key the desktop has a shortcut for (Tab after
// Alt, the agent's Shift, Escape), so an ordinary shortcut looks like a quick press of the
// talk key.
struct PortalStep
{
    int at;
    // 'P' a modifier goes down, 'R' one goes up, 'T' a key is told.
    char what;
    K key;
};

struct PortalCase
{
    const char* name;
    HotkeyKey talkKey;
    std::vector<PortalStep> steps;
    std::vector<HotkeyIntent> intents;
};

void PrintTo(const PortalCase& c, std::ostream* out)
{
    *out << c.name;
}

class PortalShortcuts : public EventTapEngineTest, public testing::WithParamInterface<PortalCase>
{
};

TEST_P(PortalShortcuts, OrdinaryShortcutsStartNothingAndHoldsStillDictate)
{
    const PortalCase& c = GetParam();
    keyboard.setOtherKeysUnseen();
    makeEngine(c.talkKey);
    engine->setDoubleTapLockEnabled(true);
    engine->setWritingToolsKey(
        c.talkKey == HotkeyKey::rightOption ? HotkeyKey::rightCommand : HotkeyKey::rightOption);
    startEngine();
    int now = 0;
    for (const PortalStep& step : c.steps) {
        advance(std::chrono::milliseconds(step.at - now));
        now = step.at;
        if (step.what == 'P')
            keyboard.pressModifier(step.key);
        else if (step.what == 'R')
            keyboard.releaseModifier(step.key);
        else
            keyboard.typeKey(step.key);
    }
    advance(3000ms);
    engine->drainTimerQueue();
    EXPECT_EQ(take(), c.intents);
    EXPECT_EQ(gestures, 0);
}

const K ctrl = K::rightControl;
const K alt = K::rightAlt;
const K shift = K::rightShift;

INSTANTIATE_TEST_SUITE_P(Kde, PortalShortcuts,
    testing::Values(PortalCase { "CtrlC", HotkeyKey::rightControl,
                        { { 1, 'P', ctrl }, { 153, 'R', ctrl } }, {} },
        PortalCase { "CtrlAThenCtrlC", HotkeyKey::rightControl,
            { { 1, 'P', ctrl }, { 153, 'R', ctrl }, { 404, 'P', ctrl }, { 558, 'R', ctrl } }, {} },
        PortalCase {
            "CtrlV", HotkeyKey::rightControl, { { 1, 'P', ctrl }, { 182, 'R', ctrl } }, {} },
        PortalCase {
            "CtrlZ", HotkeyKey::rightControl, { { 5, 'P', ctrl }, { 178, 'R', ctrl } }, {} },
        PortalCase { "CtrlShiftT", HotkeyKey::rightControl,
            { { 4, 'P', ctrl }, { 42, 'P', shift }, { 208, 'R', shift }, { 208, 'R', ctrl } }, {} },
        PortalCase { "AltTabTwice", HotkeyKey::rightControl,
            { { 0, 'P', alt }, { 102, 'R', alt }, { 300, 'P', alt }, { 402, 'R', alt } }, {} },
        PortalCase { "AltTabWithAltTheTalkKey", HotkeyKey::rightOption,
            { { 0, 'P', alt }, { 102, 'R', alt }, { 300, 'P', alt }, { 402, 'R', alt } }, {} },
        PortalCase { "CtrlHeldAFifthThenALetter", HotkeyKey::rightControl,
            { { 2, 'P', ctrl }, { 263, 'R', ctrl } }, {} },
        PortalCase { "CtrlHeldTwoFifthsThenALetter", HotkeyKey::rightControl,
            { { 1, 'P', ctrl }, { 504, 'R', ctrl } }, {} },
        PortalCase { "CtrlHeldThreeFifthsThenALetter", HotkeyKey::rightControl,
            { { 4, 'P', ctrl }, { 685, 'R', ctrl } }, {} },
        // A letter held longer than KWin's fake input holds it.
        PortalCase { "CtrlHeldThreeFifthsThenASlowLetter", HotkeyKey::rightControl,
            { { 0, 'P', ctrl }, { 760, 'R', ctrl } }, {} },
        // Past the hold-back the microphone opens, and a release soon after is still no
        // dictation.
        PortalCase { "CtrlHeldLongerThenALetter", HotkeyKey::rightControl,
            { { 0, 'P', ctrl }, { 950, 'R', ctrl } }, { I::begin, I::abortAccidental } },
        // Two taps no other key ended cannot be told from two shortcuts: nothing locks.
        PortalCase { "ADoubleTap", HotkeyKey::rightControl,
            { { 0, 'P', ctrl }, { 100, 'R', ctrl }, { 250, 'P', ctrl }, { 350, 'R', ctrl } }, {} },
        PortalCase { "AnotherShortcutOverTheTalkKey", HotkeyKey::rightControl,
            { { 0, 'P', ctrl }, { 100, 'T', K::other }, { 100, 'R', ctrl } }, {} },
        PortalCase { "AHeldDictation", HotkeyKey::rightControl,
            { { 1, 'P', ctrl }, { 1502, 'R', ctrl } }, { I::begin, I::finalize } },
        PortalCase { "EscapeDuringAHeldDictation", HotkeyKey::rightControl,
            { { 2, 'P', ctrl }, { 1005, 'T', K::escape }, { 1106, 'R', ctrl } },
            { I::begin, I::cancel } },
        PortalCase { "EscapeBeforeTheDictationBegan", HotkeyKey::rightControl,
            { { 0, 'P', ctrl }, { 300, 'T', K::escape }, { 400, 'R', ctrl } }, {} },
        PortalCase { "TheAgentsChordHeld", HotkeyKey::rightControl,
            { { 1, 'P', ctrl }, { 201, 'P', shift }, { 1303, 'R', shift }, { 1303, 'R', ctrl } },
            { I::begin, I::markAgent, I::finalize } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumavert
