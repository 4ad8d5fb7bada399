#include "core/input/AudioLevelCurve.h"

#include <algorithm>
#include <cmath>

namespace lumavert::AudioLevelCurve {

float level(float rms)
{
    if (!(rms > 0.0f))
        return 0.0f;
    const float value = std::pow(std::min(1.0f, rms * gain), exponent);
    return value < 1.0f ? value : 1.0f;
}

float rms(float level)
{
    if (!(level > 0.0f))
        return 0.0f;
    return std::pow(std::min(1.0f, level), 1.0f / exponent) / gain;
}

double dBFS(float level)
{
    const float amplitude = rms(level);
    if (!(level > 0.0f) || !(amplitude > 0.0f))
        return floorDBFS;
    return std::max(floorDBFS, 20.0 * std::log10(double(amplitude)));
}

} // namespace lumavert::AudioLevelCurve
