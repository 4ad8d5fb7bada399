#include "base/AudioImport.h"

#include <algorithm>
#include <cmath>

namespace lumavert::AudioImport {

namespace {

// Cuts closer together than a second are not worth a piece.
constexpr qint64 kMinimumGap = plannerSampleRate;
// The last piece is never shorter than a minute.
constexpr double kMinimumTailSeconds = 60;
// Past this share of the way from minimum to maximum, a shorter pause is enough.
constexpr double kLateShare = 0.7;
constexpr double kLatePauseSeconds = 0.3;
constexpr double kWindowSeconds = 0.03;

} // namespace

float quietThreshold(std::span<const float> levels)
{
    if (levels.empty())
        return 0.01f;
    std::vector<float> sorted(levels.begin(), levels.end());
    // Levels that are not numbers sort last.
    std::sort(sorted.begin(), sorted.end(),
        [](float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
    const float low = sorted[sorted.size() / 10];
    const float median = sorted[sorted.size() / 2];
    float threshold = std::max(2.5f * low, 0.004f);
    if (0.5f * median < threshold)
        threshold = 0.5f * median;
    return threshold;
}

std::vector<qint64> cuts(
    std::span<const float> levels, qint64 total, double minimum, double maximum, double pause)
{
    if (total <= 0)
        return {};
    if (double(total) / plannerSampleRate <= maximum)
        return { total };

    const float threshold = quietThreshold(levels);
    const double late = minimum + kLateShare * (maximum - minimum);
    std::vector<qint64> result;
    qint64 last = 0;
    qint64 run = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const qint64 end = std::min(qint64(i + 1) * levelWindowSamples, total);
        const qint64 span = end - last;
        run = std::min(run + 1, span / levelWindowSamples);
        if (!(levels[i] < threshold))
            run = 0;
        const double elapsed = double(span) / plannerSampleRate;
        const double quiet = double(run) * kWindowSeconds;
        const bool due = elapsed >= maximum || (elapsed >= late && quiet >= kLatePauseSeconds)
            || (elapsed >= minimum && quiet >= pause);
        if (!due)
            continue;
        qint64 position = end - (run * levelWindowSamples) / 2;
        if (double(total - position) / plannerSampleRate < kMinimumTailSeconds)
            break;
        position = std::max(position, last + kMinimumGap);
        const qint64 previous = result.empty() ? 0 : result.back();
        if (position >= previous + kMinimumGap) {
            result.push_back(position);
            last = position;
            run = 0;
        }
    }
    const qint64 previous = result.empty() ? 0 : result.back();
    if (total >= previous + kMinimumGap)
        result.push_back(total);
    else if (!result.empty())
        result.back() = total;
    else
        result.push_back(total);
    return result;
}

} // namespace lumavert::AudioImport
