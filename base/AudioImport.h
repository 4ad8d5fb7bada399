#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace lumavert {

// Planning where long audio is cut into pieces (at quiet points, within length limits).
namespace AudioImport {

// Planner time base: one level per 480 samples, 30 ms at 16 kHz.
inline constexpr qint64 levelWindowSamples = 480;
inline constexpr qint64 plannerSampleRate = 16000;

// Levels below this count as quiet: from the low tenth and the median of the levels.
float quietThreshold(std::span<const float> levels);

// Ascending piece ends in 16 kHz samples, the last one `total`; empty when `total` ≤ 0, and the
// single end when the recording is not longer than `maximum` seconds.
std::vector<qint64> cuts(
    std::span<const float> levels, qint64 total, double minimum, double maximum, double pause);

} // namespace AudioImport
} // namespace lumavert
