#include "core/dictation/RunCapture.h"
#include "core/input/AudioLevelCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace lumavert;

namespace {

// The meter level whose dBFS is (about) `dB`.
float levelFor(double dB)
{
    return AudioLevelCurve::level(float(std::pow(10.0, dB / 20.0)));
}

struct ThresholdCase
{
    const char* name;
    std::optional<double> roomDB;
    double speechDB;
    float expected;
};

// The level that counts as still talking follows the room: the quiet default until the room is
// measured and speech stands 12 dB above it, then the room's level, within 0.08 and 0.30.
TEST(RunCapture, TrailingThresholdFollowsTheRoom)
{
    const ThresholdCase cases[] = {
        { "unmeasured room", std::nullopt, -20, 0.08f },
        { "speech too close to the room", -45, -40, 0.08f },
        { "quiet room", -70, -30, 0.08f },
        { "moderate room", -45, -20, 0.205f },
        { "loud room", -35, -10, 0.30f },
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunCapture capture;
        if (c.roomDB) {
            for (int i = 0; i < 40; ++i)
                capture.noiseFloor.ingest(levelFor(*c.roomDB));
        }
        for (int i = 0; i < 4; ++i)
            capture.noiseFloor.ingest(levelFor(c.speechDB));
        EXPECT_NEAR(capture.trailingThreshold(), c.expected, 0.01f);
    }
}

// Still talking is a level over the threshold that also rises over the room: however loud a
// steady room is, its own level never counts, and a voice over it does.
TEST(RunCapture, StillTalkingNeedsALevelAboveTheRoom)
{
    struct Case
    {
        const char* name;
        std::optional<double> roomDB;
        std::optional<double> speechDB;
        double levelDB;
        bool talking;
    };
    const Case cases[] = {
        { "unmeasured room", std::nullopt, std::nullopt, -30, true },
        { "quiet room, a voice", -70, -30, -30, true },
        { "quiet room, the room", -70, -30, -70, false },
        { "speech close to a loud room, the room", -45, -40, -45, false },
        { "speech close to a loud room, the voice", -45, -40, -40, true },
        { "a room louder than every threshold, the room", -30, -15, -30, false },
        { "a room louder than every threshold, a voice over it", -30, -15, -25, true },
        { "a steady tone and nothing else", -35, std::nullopt, -35, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunCapture capture;
        if (c.roomDB) {
            for (int i = 0; i < 40; ++i)
                capture.noiseFloor.ingest(levelFor(*c.roomDB));
        }
        if (c.speechDB) {
            for (int i = 0; i < 4; ++i)
                capture.noiseFloor.ingest(levelFor(*c.speechDB));
        }
        EXPECT_EQ(
            capture.stillTalking(levelFor(c.levelDB), capture.noiseFloor.floorDB()), c.talking);
    }
}

} // namespace
