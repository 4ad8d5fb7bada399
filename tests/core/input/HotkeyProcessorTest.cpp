#include "core/input/HotkeyProcessor.h"
#include "core/input/HotkeyTuning.h"

#include "tests/core/input/HotkeyIntentPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert {
namespace {

using Event = HotkeyProcessor::Event;
using Effects = HotkeyProcessor::Effects;
using I = HotkeyIntent;

Effects nothing()
{
    return {};
}

Effects gives(I intent, bool disarm = false)
{
    Effects effects;
    effects.intents = { intent };
    effects.disarmTimer = disarm;
    return effects;
}

Effects arms(double after = HotkeyTuning::doubleTapWindow)
{
    Effects effects;
    effects.armTimer = after;
    return effects;
}

Effects disarms()
{
    Effects effects;
    effects.disarmTimer = true;
    return effects;
}

struct Step
{
    Event event;
    double at;
    Effects expected;
};

struct Case
{
    std::string name;
    bool doubleTapLock;
    bool tapToToggle;
    std::vector<Step> steps;
    HotkeyProcessor::Phase finalPhase;
    bool finalSwallow;
    bool otherKeysUnseen = false;
};

using Pressed = HotkeyProcessor::Pressed;
using Pending = HotkeyProcessor::PendingSecondTap;
using Idle = HotkeyProcessor::Idle;
using Locked = HotkeyProcessor::Locked;

constexpr Event down = Event::hotkeyDown;
constexpr Event up = Event::hotkeyUp;
constexpr Event esc = Event::escDown;
constexpr Event other = Event::otherKeyDown;
constexpr Event space = Event::spaceLock;
constexpr Event timeout = Event::doubleTapTimeout;
constexpr Event ret = Event::returnDown;

// Times start at 10 s of uptime so that a wrong origin shows.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<Case> cases = {
    // Idle.
    { "IdlePressBegins", false, false, { { down, 10, gives(I::begin) } }, Pressed { 10, 10 },
        false },
    { "IdleIgnoresEverythingButPress", true, true,
        { { up, 10, nothing() }, { esc, 10, nothing() }, { other, 10, nothing() },
            { space, 10, nothing() }, { timeout, 10, nothing() }, { ret, 10, nothing() } },
        Idle {}, false },

    // Releases from a held key, both switches off.
    { "HoldReleasedFinalizes", false, false,
        { { down, 10, gives(I::begin) }, { up, 10.6, gives(I::finalize) } }, Idle {}, false },
    { "ReleaseAtHoldThresholdIsAHold", false, false,
        { { down, 10, gives(I::begin) }, { up, 10.3, gives(I::finalize) } }, Idle {}, false },
    { "ShortTapWithSwitchesOffHintsAtOnce", false, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, gives(I::shortTapHint) },
            { timeout, 10.6, nothing() } },
        Idle {}, false },

    // Double-tap lock.
    { "ReleaseAtMaxPressFinalizesAtOnce", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.5, gives(I::finalize) } }, Idle {}, false },
    { "HoldAtThresholdWaitsThenFinalizes", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.3, arms() },
            { timeout, 10.8, gives(I::finalize) } },
        Idle {}, false },
    { "QuickTapWaitsThenHints", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.29, arms() },
            { timeout, 10.79, gives(I::shortTapHint) } },
        Idle {}, false },
    { "WaitingRemembersSessionStartAndHold", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.4, arms() } }, Pending { 10, true }, false },
    { "SecondPressLocksAndSwallowsItsRelease", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() },
            { down, 10.3, gives(I::lockIn, true) }, { up, 10.4, nothing() } },
        Locked {}, false },
    { "PressAfterLockFinalizesAndItsReleaseIsQuiet", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() },
            { down, 10.3, gives(I::lockIn, true) }, { up, 10.4, nothing() },
            { down, 15, gives(I::finalize) }, { up, 15.1, nothing() } },
        Idle {}, false },
    { "ReleaseWhileWaitingChangesNothing", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() }, { up, 10.2, nothing() } },
        Pending { 10, false }, false },
    { "EscapeWhileWaitingCancels", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() },
            { esc, 10.2, gives(I::cancel, true) } },
        Idle {}, false },
    { "OtherKeyWhileWaitingEarlyIsAccidental", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() },
            { other, 10.99, gives(I::abortAccidental, true) } },
        Idle {}, false },
    { "OtherKeyWhileWaitingAtWindowCancels", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.4, arms() },
            { other, 11, gives(I::cancel, true) } },
        Idle {}, false },
    { "ReturnWhileWaitingIsAnOtherKey", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() },
            { ret, 10.2, gives(I::abortAccidental, true) } },
        Idle {}, false },
    { "SpaceLockWhileWaitingIsIgnored", true, false,
        { { down, 10, gives(I::begin) }, { up, 10.1, arms() }, { space, 10.2, nothing() } },
        Pending { 10, false }, false },

    // Tap to toggle.
    { "TapToToggleLocksAtOnce", false, true,
        { { down, 10, gives(I::begin) }, { up, 10.29, gives(I::lockIn) } }, Locked {}, false },
    { "TapToToggleWinsOverDoubleTap", true, true,
        { { down, 10, gives(I::begin) }, { up, 10.1, gives(I::lockIn) },
            { timeout, 10.6, nothing() } },
        Locked {}, false },
    { "TapToToggleAtThresholdIsAHold", false, true,
        { { down, 10, gives(I::begin) }, { up, 10.3, gives(I::finalize) } }, Idle {}, false },
    { "TapToToggleAtThresholdWithDoubleTapWaits", true, true,
        { { down, 10, gives(I::begin) }, { up, 10.3, arms() } }, Pending { 10, true }, false },

    // Other keys while held.
    { "EscapeWhileHeldCancelsAndSwallowsRelease", true, false,
        { { down, 10, gives(I::begin) }, { esc, 10.2, gives(I::cancel) } }, Idle {}, true },
    { "OtherKeyEarlyIsAccidental", false, false,
        { { down, 10, gives(I::begin) }, { other, 10.99, gives(I::abortAccidental) },
            { up, 11.2, nothing() } },
        Idle {}, false },
    { "OtherKeyAtWindowKeepsDictating", false, false,
        { { down, 10, gives(I::begin) }, { other, 11, nothing() },
            { up, 11.5, gives(I::finalize) } },
        Idle {}, false },
    { "ReturnWhileHeldEarlyIsAccidental", false, false,
        { { down, 10, gives(I::begin) }, { ret, 10.5, gives(I::abortAccidental) } }, Idle {},
        true },
    { "SpaceWhileHeldLocksAndSwallowsRelease", true, false,
        { { down, 10, gives(I::begin) }, { space, 10.2, gives(I::lockIn) },
            { up, 10.3, nothing() } },
        Locked {}, false },
    { "PressAndTimeoutWhileHeldAreIgnored", true, false,
        { { down, 10, gives(I::begin) }, { down, 10.1, nothing() }, { timeout, 10.2, nothing() } },
        Pressed { 10, 10 }, false },

    // Locked.
    { "LockedReturnFinalizes", false, true,
        { { down, 10, gives(I::begin) }, { up, 10.1, gives(I::lockIn) },
            { ret, 13, gives(I::finalize) } },
        Idle {}, false },
    { "LockedEscapeCancels", false, true,
        { { down, 10, gives(I::begin) }, { up, 10.1, gives(I::lockIn) },
            { esc, 13, gives(I::cancel) } },
        Idle {}, false },
    { "LockedPressFinalizesAndSwallows", false, true,
        { { down, 10, gives(I::begin) }, { up, 10.1, gives(I::lockIn) },
            { down, 13, gives(I::finalize) } },
        Idle {}, true },
    { "LockedIgnoresOtherKeysSpaceTimeoutAndRelease", false, true,
        { { down, 10, gives(I::begin) }, { up, 10.1, gives(I::lockIn) }, { other, 10.2, nothing() },
            { space, 10.3, nothing() }, { timeout, 10.6, nothing() }, { up, 10.7, nothing() } },
        Locked {}, false },

    // A tap that tells no other key: every release may be a shortcut's letter. Both switches are
    // on, and neither locks.
    { "UnseenPressBeginsOnlyAfterTheHoldBack", true, true,
        { { down, 10, arms(HotkeyTuning::unseenKeysHoldBack) }, { down, 10.5, nothing() },
            { timeout, 10.8, gives(I::begin) } },
        Pressed { 10, 10 }, false, true },
    { "UnseenReleaseBeforeTheHoldBackIsNothing", true, true,
        { { down, 10, arms(HotkeyTuning::unseenKeysHoldBack) }, { up, 10.79, disarms() },
            { timeout, 10.8, nothing() } },
        Idle {}, false, true },
    { "UnseenKeyDuringTheHoldBackDecidesThePress", true, true,
        { { down, 10, arms(HotkeyTuning::unseenKeysHoldBack) }, { esc, 10.3, disarms() },
            { up, 10.4, nothing() } },
        Idle {}, false, true },
    { "UnseenReleaseWithinTheInterruptionWindowIsAnAccident", true, true,
        { { down, 10, arms(HotkeyTuning::unseenKeysHoldBack) }, { timeout, 10.8, gives(I::begin) },
            { up, 10.99, gives(I::abortAccidental) } },
        Idle {}, false, true },
    { "UnseenReleaseAtTheInterruptionWindowFinalizes", true, true,
        { { down, 10, arms(HotkeyTuning::unseenKeysHoldBack) }, { timeout, 10.8, gives(I::begin) },
            { up, 11, gives(I::finalize) } },
        Idle {}, false, true },
    { "UnseenEscapeCancelsAndItsReleaseIsSwallowed", true, true,
        { { down, 10, arms(HotkeyTuning::unseenKeysHoldBack) }, { timeout, 10.8, gives(I::begin) },
            { esc, 12, gives(I::cancel) }, { up, 12.1, nothing() } },
        Idle {}, false, true },
};

class HotkeyProcessorCases : public testing::TestWithParam<Case>
{
};

TEST_P(HotkeyProcessorCases, StepsGiveTheirEffects)
{
    const Case& c = GetParam();
    HotkeyProcessor processor;
    processor.doubleTapLockEnabled = c.doubleTapLock;
    processor.tapToToggleEnabled = c.tapToToggle;
    processor.otherKeysUnseen = c.otherKeysUnseen;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        EXPECT_EQ(processor.handle(step.event, step.at), step.expected) << "step " << i;
    }
    EXPECT_TRUE(processor.phase == c.finalPhase) << "final phase index " << processor.phase.index();
    EXPECT_EQ(processor.swallowNextUp, c.finalSwallow);
    EXPECT_EQ(processor.isSessionActive(), !std::holds_alternative<Idle>(c.finalPhase));
}

INSTANTIATE_TEST_SUITE_P(Table, HotkeyProcessorCases, testing::ValuesIn(cases),
    [](const auto& info) { return info.param.name; });

TEST(HotkeyProcessor, ResetStartsAfreshKeepsSwitchesAndIgnoresTheStaleTimer)
{
    HotkeyProcessor processor;
    processor.doubleTapLockEnabled = true;
    processor.tapToToggleEnabled = false;
    processor.handle(down, 10);
    EXPECT_EQ(processor.handle(up, 10.1), arms());

    processor.reset();
    EXPECT_FALSE(processor.isSessionActive());
    EXPECT_TRUE(processor.doubleTapLockEnabled);
    EXPECT_EQ(processor.handle(timeout, 10.6), nothing());

    // The next press is a fresh session, timed from its own press.
    EXPECT_EQ(processor.handle(down, 20), gives(I::begin));
    EXPECT_TRUE(processor.phase == HotkeyProcessor::Phase(Pressed { 20, 20 }));
}

TEST(HotkeyProcessor, ResetClearsASwallowedRelease)
{
    HotkeyProcessor processor;
    processor.handle(down, 10);
    processor.handle(esc, 10.1);
    ASSERT_TRUE(processor.swallowNextUp);
    processor.reset();
    EXPECT_FALSE(processor.swallowNextUp);
}

} // namespace
} // namespace lumavert
