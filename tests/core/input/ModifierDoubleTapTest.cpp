#include "core/input/ModifierDoubleTap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert {
namespace {

using Input = ModifierDoubleTap::Input;

struct Case
{
    std::string name;
    std::vector<Input::Value> inputs;
    // Index of the input that completes the double tap; -1 when none does.
    int completesAt;
    bool idleAfter;
};

// Times are chosen so that each difference probed at a bound equals the bound exactly in double
// arithmetic.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<Case> cases = {
    { "BoundsAreInclusive",
        { Input::down(0.036 - 0.3), Input::up(0.036), Input::down(0.036 + 0.35),
            Input::up(0.036 + 0.35 + 0.3) },
        3, true },
    { "QuickTaps", { Input::down(1.0), Input::up(1.1), Input::down(1.2), Input::up(1.25) }, 3,
        true },
    { "GapTooLongStartsOver",
        { Input::down(1.0), Input::up(1.25), Input::down(1.625), Input::up(1.75) }, -1, false },
    { "GapTooLongThenAThirdTapCompletes",
        { Input::down(1.0), Input::up(1.25), Input::down(1.625), Input::up(1.75),
            Input::down(1.875), Input::up(2.0) },
        5, true },
    { "FirstPressTooLong",
        { Input::down(1.0), Input::up(1.3125), Input::down(1.4), Input::up(1.5) }, -1, false },
    { "SecondPressTooLong",
        { Input::down(1.0), Input::up(1.1), Input::down(1.2), Input::up(1.5625) }, -1, true },
    { "ThirdTapAfterCompletionIsANewFirstPress",
        { Input::down(1.0), Input::up(1.1), Input::down(1.2), Input::up(1.3), Input::down(1.4),
            Input::up(1.5) },
        3, false },
    { "InterruptedBetweenTaps",
        { Input::down(1.0), Input::up(1.1), Input::interrupted(), Input::down(1.2),
            Input::up(1.3) },
        -1, false },
    { "InterruptedDuringSecondPress",
        { Input::down(1.0), Input::up(1.1), Input::down(1.2), Input::interrupted(),
            Input::up(1.3) },
        -1, true },
    { "PressWhileDownStartsOver",
        { Input::down(1.0), Input::down(1.5), Input::up(1.6), Input::down(1.7), Input::up(1.8) }, 4,
        true },
    { "ReleaseWithoutPress", { Input::up(1.0), Input::up(1.1) }, -1, true },
};

class ModifierDoubleTapCases : public testing::TestWithParam<Case>
{
};

TEST_P(ModifierDoubleTapCases, CompletesOnlyWhereExpected)
{
    const Case& c = GetParam();
    ModifierDoubleTap detector;
    for (int i = 0; i < int(c.inputs.size()); ++i)
        EXPECT_EQ(detector.handle(c.inputs[i]), i == c.completesAt) << "input " << i;
    EXPECT_EQ(detector.isIdle(), c.idleAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, ModifierDoubleTapCases, testing::ValuesIn(cases),
    [](const auto& info) { return info.param.name; });

TEST(ModifierDoubleTap, SetIdleForgetsAFirstTap)
{
    ModifierDoubleTap detector;
    detector.handle(Input::down(1.0));
    detector.handle(Input::up(1.1));
    detector.setIdle();
    detector.handle(Input::down(1.2));
    EXPECT_FALSE(detector.handle(Input::up(1.3)));
}

} // namespace
} // namespace lumavert
