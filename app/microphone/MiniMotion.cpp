#include "app/microphone/MiniMotion.h"

#include "app/ui/WaveformBars.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

double MiniMotion::targetFill(RecordingWaveform::Phase phase,
    const RecordingWaveform::Progress& progress, const QDateTime& now)
{
    using Phase = RecordingWaveform::Phase;
    switch (phase) {
    case Phase::reading:
        return 0;
    case Phase::writing:
    case Phase::sweeping:
    case Phase::finished:
        return 1;
    case Phase::transcribing:
        break;
    }
    const double tau = std::max(1.0, 0.6 * progress.typical);
    double parts = progress.done;
    for (const QDateTime& start : progress.active) {
        const double elapsed = double(start.msecsTo(now)) / 1000.0;
        parts += 0.9 * (1 - std::exp(-elapsed / tau));
    }
    return std::min(1.0, parts / std::max(1, progress.total));
}

std::vector<double> MiniMotion::levels(const std::vector<float>& bins, int count)
{
    const auto n = std::size_t(std::max(1, count));
    if (bins.empty())
        return std::vector<double>(n, 0.45);
    std::vector<double> result(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        result[i] = WaveformBars::peak(bins, int(i), int(n));
    const double peak = std::max(0.001, *std::max_element(result.begin(), result.end()));
    for (double& level : result)
        level = std::max(0.15, level / peak);
    return result;
}

int MiniMotion::barCount(double width)
{
    return WaveformBars::fit(width, 3.5, 1.5);
}

double MiniMotion::step(double target, const QDateTime& now)
{
    const double dt = m_last ? double(m_last->msecsTo(now)) / 1000.0 : 0;
    m_last = now;
    if (!m_fill) {
        m_fill = target;
        return *m_fill;
    }
    double k = 0;
    if (dt > 0.1)
        k = 1 - std::exp(-0.3);
    else if (dt > 0)
        k = 1 - std::exp(-3 * dt);
    m_fill = std::max(*m_fill, *m_fill + k * (target - *m_fill));
    return *m_fill;
}

} // namespace lumavert
