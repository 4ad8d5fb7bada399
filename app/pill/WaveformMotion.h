#pragma once

#include "app/pill/RecordingWaveform.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert {

// The animation state of one recording waveform, kept across its frames: the lit front only
// moves forward, heat rises while parts are transcribed, and sparks rise from the front.
class WaveformMotion
{
public:
    struct Spark
    {
        double x = 0;
        double y = 0;
        double vx = 0;
        double vy = 0;
        double life = 0;
        double span = 0;
        double r = 0;
        double f = 0;
    };

    // The soft glow on the working front.
    struct Halo
    {
        double cx = 0;
        double cy = 0;
        double radius = 46;
        // Opacity of its centre.
        double strength = 0;
    };

    // Uniform numbers in [0, 1); the sparks' randomness.
    using Random = std::function<double()>;

    static constexpr double sweepDuration = 1.6;
    static constexpr double writingSweepPeriod = 2.3;
    static constexpr std::size_t maxSparks = 40;

    // Runs once per frame before drawing.
    void advance(const QDateTime& now, RecordingWaveform::Phase phase,
        const RecordingWaveform::Progress& progress, bool hasTime);

    // The resampled envelope, one value per bar; rebuilt only when the bins' number or the bar
    // count changes.
    const std::vector<float>& levels(const std::vector<float>& bins, int count);

    // Where the highlight sweeps across the row, when it does.
    std::optional<double> sweepPosition(const QDateTime& now) const;
    // Heat as drawn: none under reduce motion, for the bars, the halo and the sparks alike.
    double drawnHeat(bool reduceMotion) const { return reduceMotion ? 0 : m_heat; }
    std::optional<Halo> halo(const RecordingWaveform::Layout& layout, bool reduceMotion) const;
    // Perhaps gives birth to one spark at the front.
    void spawnSpark(
        const RecordingWaveform::Layout& layout, bool reduceMotion, const Random& random);
    // The playhead's fraction from the player's last position, moving on smoothly for at most
    // 0.2 s while playing.
    double playheadFraction(double time, double duration, bool playing, const QDateTime& now);
    bool needsFrames() const;

    RecordingWaveform::FrameInputs frameInputs(const QDateTime& now, bool reduceMotion,
        std::optional<double> playhead, bool binsEmpty) const;

    double clock() const { return m_clock; }
    double fill() const { return m_fill; }
    double heat() const { return m_heat; }
    double dim() const { return m_dim; }
    const std::vector<Spark>& sparks() const { return m_sparks; }
    void setSpan(double span, double offset)
    {
        m_span = span;
        m_offset = offset;
    }
    double span() const { return m_span; }
    double offset() const { return m_offset; }

private:
    struct Cache
    {
        std::size_t bins = 0;
        int count = 0;
        std::vector<float> values;
    };
    struct LastTime
    {
        double value = 0;
        QDateTime at;
    };

    double m_clock = 0;
    std::vector<Spark> m_sparks;
    double m_dim = 0;
    double m_fill = 0;
    double m_heat = 0;
    std::optional<QDateTime> m_last;
    std::optional<QDateTime> m_sweepStart;
    std::optional<RecordingWaveform::Phase> m_phase;
    std::optional<Cache> m_cache;
    std::optional<LastTime> m_lastTime;
    double m_span = 0;
    double m_offset = 0;
};

} // namespace lumavert
