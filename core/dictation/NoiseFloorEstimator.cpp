#include "core/dictation/NoiseFloorEstimator.h"

#include "core/dictation/SilenceVerdict.h"

#include <algorithm>

namespace lumavert {

NoiseFloorEstimator::NoiseFloorEstimator(int capacity)
    : m_capacity(std::max(capacity, minimumSamples))
{
}

void NoiseFloorEstimator::add(float level)
{
    const double value = SilenceVerdict::levelToDBFS(level);
    m_peakDB = std::max(m_peakDB, value);
    ++m_sampleCount;
    if (int(m_samples.size()) >= m_capacity)
        m_samples.pop_front();
    m_samples.push_back(value);
}

std::optional<double> NoiseFloorEstimator::floor() const
{
    if (int(m_samples.size()) < minimumSamples)
        return std::nullopt;
    std::vector<double> sorted(m_samples.begin(), m_samples.end());
    std::sort(sorted.begin(), sorted.end());
    return SilenceVerdict::percentileFloor(sorted);
}

std::optional<double> NoiseFloorEstimator::headroom(double levelDB) const
{
    const auto floorValue = floor();
    if (!floorValue)
        return std::nullopt;
    return levelDB - *floorValue;
}

std::optional<std::vector<double>> NoiseFloorEstimator::levelsAbove(double marginDB) const
{
    const auto floorValue = floor();
    if (!floorValue)
        return std::nullopt;
    std::vector<double> above;
    for (double value : m_samples) {
        if (value >= *floorValue + marginDB)
            above.push_back(value);
    }
    return above;
}

std::optional<int> NoiseFloorEstimator::samplesAboveFloor(double marginDB) const
{
    const auto above = levelsAbove(marginDB);
    if (!above)
        return std::nullopt;
    return int(above->size());
}

} // namespace lumavert
