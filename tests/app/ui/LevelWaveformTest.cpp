#include "app/ui/LevelWaveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lumavert {
namespace {

using LevelWaveform::frame;

// A time at which bar `index` is at the crest of its ripple.
double crestFor(int index)
{
    return (std::numbers::pi / 2 - 1.7 * index) / 7.3;
}

TEST(LevelWaveform, EnvelopeOfThirteenBars)
{
    const double expected[] = { 0.12, 0.38, 0.60, 0.78, 0.90, 0.98, 1.00 };
    for (int i = 0; i < 13; ++i) {
        const int mirrored = i <= 6 ? i : 12 - i;
        EXPECT_NEAR(LevelWaveform::envelope(i, 13), expected[mirrored], 0.005) << i;
    }
    EXPECT_EQ(LevelWaveform::envelope(0, 1), 0.12);
}

TEST(LevelWaveform, SilenceRestsEveryBar)
{
    const LevelWaveform::Params pill;
    const auto bars = frame(pill, 63, 18, 0, 12.3, false);
    ASSERT_EQ(bars.size(), 13u);
    for (const auto& bar : bars) {
        EXPECT_DOUBLE_EQ(bar.rect.height(), 3);
        EXPECT_NEAR(bar.alpha, 0.55, 1e-9);
        EXPECT_DOUBLE_EQ(bar.rect.center().y(), 9);
    }
    // Centred row: 13 × 2 + 12 × 3 = 62 wide in a 63 wide canvas.
    EXPECT_DOUBLE_EQ(bars.front().rect.left(), 0.5);
    EXPECT_DOUBLE_EQ(bars.back().rect.right(), 62.5);
}

TEST(LevelWaveform, LoudLevelAtTheCrestFillsTheMiddleBar)
{
    const LevelWaveform::Params big { 13, 4, 6, 44, 6 };
    const auto bars = frame(big, 124, 44, 1, crestFor(6), false);
    EXPECT_NEAR(bars[6].rect.height(), 44, 1e-9);
    EXPECT_EQ(bars[6].alpha, 1.0);
    EXPECT_NEAR(bars[6].position, 0.5, 1e-12);
    EXPECT_LT(bars[0].rect.height(), 44);
    // Far above 1 the bars saturate instead of overflowing.
    for (const auto& bar : frame(big, 124, 44, 40, 3.0, false)) {
        EXPECT_LE(bar.rect.height(), 44);
        EXPECT_LE(bar.alpha, 1.0);
    }
}

TEST(LevelWaveform, RippleMovesWithTimeUnlessMotionIsReduced)
{
    const LevelWaveform::Params pill;
    const auto a = frame(pill, 62, 18, 0.5, 1.0, false);
    const auto b = frame(pill, 62, 18, 0.5, 1.1, false);
    EXPECT_NE(a[6].rect.height(), b[6].rect.height());
    const auto still1 = frame(pill, 62, 18, 0.5, 1.0, true);
    const auto still2 = frame(pill, 62, 18, 0.5, 1.1, true);
    EXPECT_EQ(still1[6].rect, still2[6].rect);
    // Without ripple: 3 + 15 × 0.5 × 1.25.
    EXPECT_NEAR(still1[6].rect.height(), 12.375, 1e-9);
    for (double t = 0; t < 3; t += 0.05) {
        const double r = LevelWaveform::ripple(4, t, false);
        EXPECT_GE(r, 0.56 - 1e-9);
        EXPECT_LE(r, 1 + 1e-9);
    }
}

TEST(LevelWaveform, OneBarTakesTheMiddleOfTheGradient)
{
    const auto bars = frame({ 1, 4, 6, 44, 6 }, 4, 44, 1, 0, true);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].position, 0.5);
    EXPECT_NEAR(bars[0].rect.height(), 6 + 38 * 0.12 * 1.25, 1e-9);
    EXPECT_TRUE(frame({ 0, 4, 6, 44, 6 }, 4, 44, 1, 0, true).empty());
}

TEST(LevelSmoother, RisesFastAndFallsSlowly)
{
    LevelSmoother rising;
    for (int i = 0; i < 5; ++i)
        rising.step(1);
    EXPECT_GT(rising.value, 0.98);
    LevelSmoother rising4;
    for (int i = 0; i < 4; ++i)
        rising4.step(1);
    EXPECT_LT(rising4.value, 0.98);

    LevelSmoother falling { 1 };
    for (int i = 0; i < 15; ++i)
        falling.step(0);
    EXPECT_NEAR(falling.value, std::pow(0.86, 15), 1e-12); // about 0.10
    EXPECT_NEAR(falling.value, 0.104, 0.001);
}

} // namespace
} // namespace lumavert
