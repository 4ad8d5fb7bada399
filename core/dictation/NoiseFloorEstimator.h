#pragma once

#include <deque>
#include <optional>
#include <vector>

namespace lumavert {

// The room's noise floor over a rolling window of the latest meter levels of one recording.
class NoiseFloorEstimator
{
public:
    static constexpr int minimumSamples = 8;
    static constexpr double percentile = 0.1;

    // Keeps at least `minimumSamples` levels, whatever is asked.
    explicit NoiseFloorEstimator(int capacity);

    int capacity() const { return m_capacity; }
    // The kept levels in dBFS, oldest first.
    std::vector<double> samples() const { return { m_samples.begin(), m_samples.end() }; }
    // The loudest level ever added, dBFS; -120 before the first.
    double peakDB() const { return m_peakDB; }
    // Every level ever added, also those since dropped from the window.
    int sampleCount() const { return m_sampleCount; }

    void add(float level);
    void ingest(float level) { add(level); }

    // Nothing while fewer than `minimumSamples` levels are kept.
    std::optional<double> floor() const;
    std::optional<double> floorDB() const { return floor(); }
    // `levelDB` minus the floor.
    std::optional<double> headroom(double levelDB) const;
    // `peakDB` minus the floor.
    std::optional<double> measuredSNR() const { return headroom(m_peakDB); }
    // The kept levels, in window order, at least `marginDB` above the floor.
    std::optional<std::vector<double>> levelsAbove(double marginDB) const;
    std::optional<int> samplesAboveFloor(double marginDB) const;

private:
    int m_capacity;
    std::deque<double> m_samples;
    double m_peakDB = -120;
    int m_sampleCount = 0;
};

} // namespace lumavert
