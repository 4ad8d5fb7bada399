#include "core/dictation/RunCapture.h"

#include "core/dictation/SilenceVerdict.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

namespace {

constexpr float quietThreshold = 0.08f;
constexpr float loudThreshold = 0.30f;
// The room's level wavers by a decibel or two about its floor; a voice over it adds at least as
// much again as the room holds.
constexpr double overTheRoomDB = 3.0;

} // namespace

float RunCapture::trailingThreshold() const
{
    const std::optional<double> floor = noiseFloor.floorDB();
    if (!floor)
        return quietThreshold;
    if (noiseFloor.peakDB() - *floor < 12.0)
        return quietThreshold;
    const float x = std::pow(10.0f, float((*floor + 3.0) / 20.0));
    if (!(x > 0))
        return quietThreshold;
    const float g = std::min(1.0f, std::pow(std::min(1.0f, 11.0f * x), 0.65f));
    return std::clamp(g, quietThreshold, loudThreshold);
}

bool RunCapture::stillTalking(float level, std::optional<double> roomDB) const
{
    if (level < trailingThreshold())
        return false;
    // The threshold falls back to the quiet one when speech stands close to a loud room, and
    // stops at 0.30 in a louder one; either way a steady room above it would sound like talking.
    return !roomDB || SilenceVerdict::levelToDBFS(level) >= *roomDB + overTheRoomDB;
}

} // namespace lumavert
