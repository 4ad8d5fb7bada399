#include "core/dictation/SilenceVerdict.h"
#include "core/dictation/NoiseFloorEstimator.h"
#include "core/input/AudioLevelCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;

namespace {

// The meter level whose dBFS is (about) `dB`.
float levelFor(double dB)
{
    return AudioLevelCurve::level(float(std::pow(10.0, dB / 20.0)));
}

std::vector<float> levelsAt(double dB, int count)
{
    return std::vector<float>(std::size_t(count), levelFor(dB));
}

} // namespace

TEST(SilenceVerdict, LevelToDBFS)
{
    EXPECT_EQ(SilenceVerdict::levelToDBFS(0.0f), -120);
    EXPECT_EQ(SilenceVerdict::levelToDBFS(-0.5f), -120);
    EXPECT_NEAR(SilenceVerdict::levelToDBFS(1.0f), -20.8278537, 1e-6);
    EXPECT_EQ(SilenceVerdict::levelToDBFS(3.0f), SilenceVerdict::levelToDBFS(1.0f));
    // The ceiling is the value level 0.06 gives through the same single-precision steps.
    EXPECT_DOUBLE_EQ(SilenceVerdict::levelToDBFS(0.06f), SilenceVerdict::speechCeilingDB);
    EXPECT_EQ(SilenceVerdict::levelToDBFS(1e-30f), -120);
}

TEST(SilenceVerdict, NoEvidenceWithoutLevelsOrDuration)
{
    EXPECT_FALSE(SilenceVerdict::evidence({}, 2.0));
    EXPECT_FALSE(SilenceVerdict::evidence(levelsAt(-75, 20), 0));
    EXPECT_FALSE(SilenceVerdict::evidence(levelsAt(-75, 20), -1));
}

TEST(SilenceVerdict, VerdictTable)
{
    struct Case
    {
        const char* name;
        std::vector<float> levels;
        double duration;
        bool silent;
    };
    auto quietWith = [](std::initializer_list<double> loud, int total = 20) {
        auto levels = levelsAt(-75, total - int(loud.size()));
        for (double dB : loud)
            levels.push_back(levelFor(dB));
        return levels;
    };
    const Case cases[] = {
        { "steady room noise", levelsAt(-75, 20), 1.5, true },
        { "under a second", levelsAt(-75, 20), 0.99, false },
        { "exactly a second", levelsAt(-75, 20), 1.0, true },
        { "seven levels", levelsAt(-75, 7), 1.0, false },
        { "buffers of 150 ms", levelsAt(-75, 20), 3.0, false },
        { "buffers of exactly 120 ms", levelsAt(-75, 10), 1.2, true },
        { "floor too low", levelsAt(-101, 20), 1.5, false },
        { "floor too high", levelsAt(-59, 20), 1.5, false },
        { "one loud click", quietWith({ -40 }), 1.5, true },
        { "a click and a murmur 5 dB up", quietWith({ -40, -70.5 }), 1.5, true },
        { "two buffers 7 dB up", quietWith({ -68, -68 }), 1.5, false },
        { "two loud buffers", quietWith({ -30, -35 }), 1.5, false },
    };
    for (const auto& c : cases) {
        const auto evidence = SilenceVerdict::evidence(c.levels, c.duration);
        ASSERT_TRUE(evidence) << c.name;
        EXPECT_EQ(evidence->silent, c.silent) << c.name;
    }
}

TEST(SilenceVerdict, SecondLoudestBoundIsTheSpeechCeilingOnLoudFloors)
{
    // Floor -62: floor + 6 would allow -56, the ceiling allows only below -58.42.
    auto levels = levelsAt(-62, 18);
    levels.push_back(levelFor(-57));
    levels.push_back(levelFor(-30));
    const auto evidence = SilenceVerdict::evidence(levels, 1.5);
    ASSERT_TRUE(evidence);
    EXPECT_EQ(evidence->buffersAbove6dB, 1);
    EXPECT_FALSE(evidence->silent);

    levels[18] = levelFor(-59);
    EXPECT_TRUE(SilenceVerdict::evidence(levels, 1.5)->silent);
}

TEST(SilenceVerdict, EvidenceReportsEveryFieldEvenWhenNotSilent)
{
    // 20 levels: floor at index 2 of the ascending order.
    std::vector<float> levels = levelsAt(-80, 3);
    for (double dB : { -78.0, -76.0, -74.0, -73.0, -70.0, -68.0, -66.0, -60.0 })
        levels.push_back(levelFor(dB));
    while (levels.size() < 20)
        levels.push_back(levelFor(-79));
    const auto evidence = SilenceVerdict::evidence(levels, 2.0);
    ASSERT_TRUE(evidence);
    EXPECT_DOUBLE_EQ(evidence->floorDB, SilenceVerdict::levelToDBFS(levelFor(-80)));
    // -74 is exactly 6 dB over -80 only approximately: count what the levels really give.
    int above6 = 0, above12 = 0;
    for (float level : levels) {
        above6 += SilenceVerdict::levelToDBFS(level) >= evidence->floorDB + 6;
        above12 += SilenceVerdict::levelToDBFS(level) >= evidence->floorDB + 12;
    }
    EXPECT_EQ(evidence->buffersAbove6dB, above6);
    EXPECT_EQ(evidence->buffersAbove12dB, above12);
    EXPECT_GE(above6, 5);
    EXPECT_EQ(above12, 3);
    EXPECT_DOUBLE_EQ(evidence->bufferMs, 100.0);
    EXPECT_FALSE(evidence->silent);
}

TEST(NoiseFloorEstimator, PercentileIndexFollowsTheCount)
{
    // Levels at -100, -99, -98, ...: the floor names which index was taken.
    const std::pair<int, int> table[] = { { 8, 1 }, { 15, 1 }, { 16, 2 }, { 25, 2 }, { 26, 3 } };
    for (const auto& [count, index] : table) {
        NoiseFloorEstimator estimator(600);
        for (int i = 0; i < count; ++i)
            estimator.add(levelFor(-100 + i));
        ASSERT_TRUE(estimator.floor()) << count;
        EXPECT_DOUBLE_EQ(*estimator.floor(), estimator.samples()[std::size_t(index)]) << count;
    }
}

TEST(NoiseFloorEstimator, WindowCapacityPeakAndCount)
{
    NoiseFloorEstimator small(3);
    EXPECT_EQ(small.capacity(), 8);
    for (int i = 0; i < 7; ++i)
        small.add(levelFor(-70));
    EXPECT_FALSE(small.floor());
    EXPECT_FALSE(small.headroom(-40));
    EXPECT_FALSE(small.levelsAbove(6));
    EXPECT_FALSE(small.measuredSNR());
    small.add(levelFor(-30));
    EXPECT_TRUE(small.floor());
    for (int i = 0; i < 10; ++i)
        small.add(levelFor(-70));
    EXPECT_EQ(small.samples().size(), 8u);
    EXPECT_EQ(small.sampleCount(), 18);
    // The loud level left the window but stays the peak.
    EXPECT_NEAR(small.peakDB(), -30, 0.01);

    NoiseFloorEstimator wide(50);
    EXPECT_EQ(wide.capacity(), 50);
    EXPECT_EQ(wide.peakDB(), -120);
    for (int i = 0; i < 60; ++i)
        wide.add(levelFor(-110 + i));
    const auto kept = wide.samples();
    ASSERT_EQ(kept.size(), 50u);
    // The ten oldest went first.
    EXPECT_NEAR(kept.front(), -100, 0.01);
    EXPECT_NEAR(kept.back(), -51, 0.01);
}

TEST(NoiseFloorEstimator, HeadroomAndLevelsAboveTheFloor)
{
    NoiseFloorEstimator estimator(600);
    for (double dB : { -70.0, -70.0, -70.0, -70.0, -63.0, -70.0, -50.0, -70.0, -66.0, -70.0 })
        estimator.add(levelFor(dB));
    const double floor = *estimator.floor();
    EXPECT_NEAR(floor, -70, 0.01);
    EXPECT_NEAR(*estimator.headroom(-40), -40 - floor, 1e-9);
    const auto above = *estimator.levelsAbove(6);
    ASSERT_EQ(above.size(), 2u);
    EXPECT_NEAR(above[0], -63, 0.01);
    EXPECT_NEAR(above[1], -50, 0.01);
    EXPECT_EQ(estimator.samplesAboveFloor(6), 2);
    EXPECT_NEAR(*estimator.measuredSNR(), 20, 0.02);
}
