#include "base/AudioImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lumavert {
namespace {

constexpr qint64 kRate = 16000;

std::vector<float> steady(double seconds, float level = 0.1f)
{
    return std::vector<float>(size_t(std::ceil(seconds * kRate / 480.0)), level);
}

struct CutCase
{
    const char* name;
    std::vector<float> levels;
    qint64 total;
    double minimum, maximum, pause;
    std::vector<qint64> expected;
};

// Quiet from `from` for `length` seconds in otherwise steady sound.
std::vector<float> withPause(double seconds, double from, double length)
{
    auto levels = steady(seconds);
    for (size_t i = size_t(from * kRate / 480); i < size_t((from + length) * kRate / 480); ++i)
        levels[i] = 0.0f;
    return levels;
}

TEST(AudioImport, cutsFollowPausesAndLimits)
{
    const CutCase cases[] = {
        { "nothing", {}, 0, 150, 420, 0.7, {} },
        { "notLongerThanMaximum", steady(420), 420 * kRate, 150, 420, 0.7, { 420 * kRate } },
        // A cut at 420 s would leave only 30 s.
        { "shortTailIsKept", steady(450), 450 * kRate, 150, 420, 0.7, { 7'200'000 } },
        { "steadySoundEveryMaximum", steady(1000), 1000 * kRate, 150, 420, 0.7,
            { 6'720'000, 13'440'000, 16'000'000 } },
        // All levels 0: the threshold is 0, nothing is quiet.
        { "silenceIsCutLikeSound", steady(1000, 0.0f), 1000 * kRate, 150, 420, 0.7,
            { 6'720'000, 13'440'000, 16'000'000 } },
        // A second of quiet at 300 s: cut in the middle of the first 24 quiet windows.
        { "pauseAfterMinimum", withPause(600, 300, 1), 600 * kRate, 240, 420, 0.7,
            { 4'805'760, 9'600'000 } },
        // A pause before the minimum is ignored.
        { "pauseBeforeMinimum", withPause(600, 100, 1), 600 * kRate, 240, 420, 0.7,
            { 6'720'000, 9'600'000 } },
        // Late in a piece a 0.3 s pause suffices: 366 s is 240 + 0.7 × 180.
        { "shortPauseLate", withPause(600, 370, 0.33), 600 * kRate, 240, 420, 0.7,
            { 5'922'240, 9'600'000 } },
        { "shortPauseEarlyIgnored", withPause(600, 300, 0.33), 600 * kRate, 240, 420, 0.7,
            { 6'720'000, 9'600'000 } },
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioImport::cuts(c.levels, c.total, c.minimum, c.maximum, c.pause), c.expected);
    }
}

TEST(AudioImport, quietThreshold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(AudioImport::quietThreshold({}), 0.01f);
    EXPECT_FLOAT_EQ(AudioImport::quietThreshold(std::vector<float>(50, 0.1f)), 0.05f);
    EXPECT_FLOAT_EQ(AudioImport::quietThreshold(std::vector<float>(50, 0.0f)), 0.0f);
    // Mostly loud with a quiet tenth: 2.5 × the low level.
    std::vector<float> mixed(100, 0.5f);
    for (int i = 0; i < 11; ++i)
        mixed[size_t(i)] = 0.01f;
    EXPECT_FLOAT_EQ(AudioImport::quietThreshold(mixed), 0.025f);
    // A level that is not a number is never quiet: one in the middle of a pause splits it into
    // two runs too short for a cut.
    std::vector<float> levels = withPause(600, 300, 1);
    levels[10010] = nan;
    EXPECT_EQ(AudioImport::cuts(levels, 600 * kRate, 240, 420, 0.7),
        (std::vector<qint64> { 6'720'000, 9'600'000 }));
}

} // namespace
} // namespace lumavert
