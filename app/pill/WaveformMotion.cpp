#include "app/pill/WaveformMotion.h"

#include "app/ui/WaveformBars.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

using RecordingWaveform::Phase;

void WaveformMotion::advance(
    const QDateTime& now, Phase phase, const RecordingWaveform::Progress& progress, bool hasTime)
{
    const bool first = !m_last;
    const double dt = first ? 0 : std::clamp(m_last->msecsTo(now) / 1000.0, 0.0, 0.05);
    m_last = now;
    m_clock += dt;

    if (phase == Phase::sweeping && m_phase != Phase::sweeping)
        m_sweepStart = now;
    if (m_sweepStart && m_sweepStart->msecsTo(now) > sweepDuration * 1000)
        m_sweepStart.reset();
    m_phase = phase;

    double target = 0;
    switch (phase) {
    case Phase::writing:
    case Phase::sweeping:
    case Phase::finished:
        target = 1;
        break;
    case Phase::reading:
        target = 0;
        break;
    case Phase::transcribing: {
        // Each part in flight creeps toward nine tenths of a part until it is reported done.
        const double tau = std::max(1.0, 0.6 * progress.typical);
        double partial = 0;
        for (const QDateTime& start : progress.active)
            partial += 0.9 * (1 - std::exp(-(start.msecsTo(now) / 1000.0) / tau));
        const double parts = progress.total >= 2 ? progress.total : 1;
        target = std::min(1.0, (progress.done + partial) / parts);
        break;
    }
    }
    if (first) {
        m_fill = target;
    } else {
        // The lit front never moves backwards.
        const double candidate = m_fill + (target - m_fill) * (1 - std::exp(-3 * dt));
        m_fill = std::max(m_fill, candidate);
    }

    const double ease = 1 - std::exp(-4 * dt);
    m_heat += ((phase == Phase::transcribing ? 1.0 : 0.0) - m_heat) * ease;
    m_dim += ((hasTime ? 1.0 : 0.0) - m_dim) * ease;

    std::vector<Spark> alive;
    for (Spark spark : m_sparks) {
        if (!(spark.span > spark.life + dt))
            continue;
        spark.x += spark.vx * dt;
        spark.y += spark.vy * dt;
        spark.vy *= 0.985;
        spark.life += dt;
        alive.push_back(spark);
    }
    m_sparks = std::move(alive);
}

const std::vector<float>& WaveformMotion::levels(const std::vector<float>& bins, int count)
{
    if (m_cache && m_cache->bins == bins.size() && m_cache->count == count)
        return m_cache->values;
    Cache cache { bins.size(), count, {} };
    cache.values.reserve(std::size_t(std::max(count, 0)));
    const std::size_t n = bins.size();
    for (int i = 0; i < count; ++i) {
        if (n == 0) {
            // A quiet fixed pattern.
            cache.values.push_back(
                float(std::abs(std::sin(0.9 * i) * std::cos(0.23 * i)) * 0.1 + 0.18));
            continue;
        }
        cache.values.push_back(std::max(WaveformBars::peak(bins, i, count), 0.04f));
    }
    m_cache = std::move(cache);
    return m_cache->values;
}

std::optional<double> WaveformMotion::sweepPosition(const QDateTime& now) const
{
    if (m_sweepStart)
        return m_sweepStart->msecsTo(now) / 1000.0 / sweepDuration * 1.3 - 0.15;
    if (m_phase == Phase::writing) {
        const double turns = m_clock / writingSweepPeriod;
        return (turns - std::floor(turns)) * 1.3 - 0.15;
    }
    return std::nullopt;
}

std::optional<WaveformMotion::Halo> WaveformMotion::halo(
    const RecordingWaveform::Layout& layout, bool reduceMotion) const
{
    const double heat = drawnHeat(reduceMotion);
    if (heat <= 0.02)
        return std::nullopt;
    return Halo { layout.offset + layout.span * m_fill, layout.baseline - 0.55 * layout.maxBar, 46,
        0.38 * heat };
}

void WaveformMotion::spawnSpark(
    const RecordingWaveform::Layout& layout, bool reduceMotion, const Random& random)
{
    const double heat = drawnHeat(reduceMotion);
    // No room for a spark to rise in: its vertical range would be empty.
    if (heat <= 0.02 || m_sparks.size() >= maxSparks || layout.maxBar <= 0)
        return;
    if (!(random() < 0.22 * heat))
        return;
    const auto uniform = [&](double a, double b) { return a + (b - a) * random(); };
    const auto centre = halo(layout, reduceMotion);
    Spark spark;
    spark.x = centre->cx + uniform(-3, 3);
    spark.y = uniform(layout.baseline - layout.maxBar, layout.baseline);
    spark.vx = uniform(-7, 7);
    spark.vy = -uniform(10, 32);
    spark.span = uniform(0.9, 1.6);
    spark.r = uniform(0.6, 1.5);
    spark.f = m_fill;
    m_sparks.push_back(spark);
}

double WaveformMotion::playheadFraction(
    double time, double duration, bool playing, const QDateTime& now)
{
    if (duration <= 0)
        return 0;
    if (!m_lastTime || m_lastTime->value != time)
        m_lastTime = LastTime { time, now };
    const double extra = playing ? std::min(0.2, m_lastTime->at.msecsTo(now) / 1000.0) : 0;
    return std::clamp((time + extra) / duration, 0.0, 1.0);
}

bool WaveformMotion::needsFrames() const
{
    const double resting = m_lastTime ? 1 : 0;
    return std::abs(m_dim - resting) > 0.01 || m_sweepStart.has_value();
}

RecordingWaveform::FrameInputs WaveformMotion::frameInputs(
    const QDateTime& now, bool reduceMotion, std::optional<double> playhead, bool binsEmpty) const
{
    return { m_clock, m_fill, drawnHeat(reduceMotion), m_dim, reduceMotion,
        reduceMotion ? std::nullopt : sweepPosition(now), playhead, binsEmpty };
}

} // namespace lumavert
