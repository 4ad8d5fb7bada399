#include "core/dictation/SilenceVerdict.h"

#include "core/input/AudioLevelCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumavert {

double SilenceVerdict::levelToDBFS(float level)
{
    return AudioLevelCurve::dBFS(level);
}

double SilenceVerdict::percentileFloor(const std::vector<double>& sortedDB)
{
    const auto index = std::lround(double(sortedDB.size() - 1) * 0.1);
    return sortedDB[std::size_t(index)];
}

std::optional<SilenceVerdict::Evidence> SilenceVerdict::evidence(
    const std::vector<float>& levels, double durationSeconds)
{
    if (levels.empty() || !(durationSeconds > 0))
        return std::nullopt;

    std::vector<double> sorted;
    sorted.reserve(levels.size());
    for (float level : levels)
        sorted.push_back(levelToDBFS(level));
    std::sort(sorted.begin(), sorted.end());
    const auto n = sorted.size();

    Evidence evidence;
    evidence.floorDB = percentileFloor(sorted);
    for (double value : sorted) {
        if (value >= evidence.floorDB + 6)
            ++evidence.buffersAbove6dB;
        if (value >= evidence.floorDB + 12)
            ++evidence.buffersAbove12dB;
    }
    // The loudest buffer alone may be a click; the second-loudest tells speech.
    const double secondLoudest = n >= 2 ? sorted[n - 2] : -std::numeric_limits<double>::infinity();
    evidence.bufferMs = 1000.0 * durationSeconds / double(n);

    evidence.silent = durationSeconds >= 1.0 && n >= 8 && evidence.bufferMs <= 120
        && evidence.floorDB >= -100 && evidence.floorDB <= -60 && evidence.buffersAbove6dB < 2
        && secondLoudest < std::min(evidence.floorDB + 6, speechCeilingDB);
    return evidence;
}

} // namespace lumavert
