#include "core/dictation/RunCapture.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

namespace {

constexpr float quietThreshold = 0.08f;
constexpr float loudThreshold = 0.30f;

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

} // namespace lumavert
