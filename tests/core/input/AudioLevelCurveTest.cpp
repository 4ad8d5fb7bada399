#include "core/input/AudioLevelCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumavert {
namespace {

TEST(AudioLevelCurve, LevelFromRms)
{
    struct Case
    {
        float rms;
        float level;
    };
    const Case cases[] {
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 1.0f / 11.0f, 1.0f },
        { 0.5f, 1.0f },
        { 3.0f, 1.0f },
        { 0.01f, std::pow(0.11f, 0.65f) },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AudioLevelCurve::level(c.rms), c.level) << c.rms;
}

TEST(AudioLevelCurve, RmsFromLevelIsTheInverseAndCaps)
{
    EXPECT_EQ(AudioLevelCurve::rms(0), 0.0f);
    EXPECT_EQ(AudioLevelCurve::rms(-1), 0.0f);
    EXPECT_FLOAT_EQ(AudioLevelCurve::rms(1), 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(AudioLevelCurve::rms(7), 1.0f / 11.0f);
    for (float level : { 0.001f, 0.05f, 0.3f, 0.5f, 0.77f, 0.999f, 1.0f })
        EXPECT_NEAR(AudioLevelCurve::level(AudioLevelCurve::rms(level)), level, 1e-6f) << level;
}

TEST(AudioLevelCurve, DecibelsFromLevel)
{
    EXPECT_EQ(AudioLevelCurve::dBFS(0), -120.0);
    EXPECT_EQ(AudioLevelCurve::dBFS(-0.2f), -120.0);
    EXPECT_NEAR(AudioLevelCurve::dBFS(1), -20.8278537031645, 1e-5);
    EXPECT_NEAR(AudioLevelCurve::saturationDBFS, 20 * std::log10(1.0 / 11.0), 1e-12);
    EXPECT_GE(AudioLevelCurve::dBFS(1e-30f), -120.0);
    EXPECT_GE(AudioLevelCurve::dBFS(std::numeric_limits<float>::denorm_min()), -120.0);
    // Halving the RMS is about -6 dB.
    const float half = AudioLevelCurve::level(AudioLevelCurve::rms(0.8f) / 2);
    EXPECT_NEAR(AudioLevelCurve::dBFS(0.8f) - AudioLevelCurve::dBFS(half), 6.0206, 1e-3);
}

} // namespace
} // namespace lumavert
