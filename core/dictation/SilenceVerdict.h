#pragma once

#include <optional>
#include <vector>

namespace lumavert {

// The local decision whether a finished recording holds any speech, from its per-buffer meter
// levels (0...1). Computed in single precision up to the logarithm, like the meter itself.
struct SilenceVerdict
{
    // What the local silence check measured; copied field for field into the session record.
    struct Evidence
    {
        double floorDB = 0; // dBFS
        int buffersAbove6dB = 0;
        int buffersAbove12dB = 0;
        double bufferMs = 0;
        bool silent = false;

        bool operator==(const Evidence&) const = default;
    };

    // dBFS of meter level 0.06: a second buffer this loud is never silence.
    static constexpr double speechCeilingDB = -58.42320106447728;

    // Nothing for no levels or a duration that is not positive.
    static std::optional<Evidence> evidence(
        const std::vector<float>& levels, double durationSeconds);
    static std::optional<Evidence> judge(const std::vector<float>& levels, double durationSeconds)
    {
        return evidence(levels, durationSeconds);
    }

    // A meter level in dBFS, -120 at the bottom.
    static double levelToDBFS(float level);
    // The 10th-percentile value of `sortedDB` (ascending, not empty).
    static double percentileFloor(const std::vector<double>& sortedDB);
};

} // namespace lumavert
