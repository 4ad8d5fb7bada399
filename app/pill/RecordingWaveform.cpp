#include "app/pill/RecordingWaveform.h"

#include "app/ui/WaveformBars.h"

#include <algorithm>
#include <cmath>

namespace lumavert::RecordingWaveform {

Layout layout(double width, double height)
{
    Layout out;
    out.count = WaveformBars::fit(width, pitch, gap);
    out.span = WaveformBars::span(out.count, pitch, gap);
    out.offset = (width - out.span) / 2;
    out.baseline = height - 2;
    out.maxBar = (height - 8) * 0.9;
    return out;
}

std::vector<Bar> bars(const Layout& layout, const std::vector<float>& levels, FrameInputs in)
{
    const double c = in.clock;
    const double fill = in.fill;
    const double heat = in.reduceMotion ? 0 : in.heat;
    const std::optional<double> sweep = in.reduceMotion ? std::nullopt : in.sweep;
    std::vector<Bar> out;
    out.reserve(std::size_t(layout.count));
    for (int i = 0; i < layout.count; ++i) {
        Bar bar;
        bar.x = layout.offset + pitch * i;
        bar.f = (bar.x + 1.5 - layout.offset) / layout.span;
        bar.lit = std::clamp((1.03 * fill - bar.f) / 0.03, 0.0, 1.0);
        const double d = bar.f - fill;
        const double ahead = std::max(d, 0.0);
        double m = 1;
        double shimmer = 0;
        if (!in.reduceMotion) {
            const double front = std::exp(-(d * d) / 0.0003);
            const double wobble = 0.06 * std::sin(5.2 * c - 0.42 * i);
            m = (1 + 0.38 * heat * front) * (1 + heat * wobble * std::exp(-ahead / 0.06));
            shimmer = (0.5 + 0.5 * std::sin(16 * bar.f - 1.7 * c)) * 0.1 * bar.lit;
            if (sweep) {
                const double g = std::exp(-std::pow(bar.f - *sweep, 2) / 0.0035);
                shimmer += 0.55 * g;
                m += 0.13 * g;
            }
            if (in.binsEmpty)
                m *= 0.79 + 0.21 * std::sin(2.4 * c - 9 * bar.f);
        }
        bar.tint = std::exp(-ahead / 0.05) * (1 - bar.lit) * 0.22 * heat;
        bar.bright = std::min(1.0, shimmer);
        bar.alpha = (!in.playhead || *in.playhead >= bar.f) ? 1 : 1 - 0.62 * in.dim;
        const double level = std::size_t(i) < levels.size() ? levels[std::size_t(i)] : 0;
        bar.height = std::max(3.0, m * level * layout.maxBar);
        out.push_back(bar);
    }
    return out;
}

std::optional<double> seekFraction(
    double x, Phase phase, bool canSeek, double duration, double span, double offset)
{
    if (phase != Phase::finished || !canSeek || duration <= 0 || span <= 0)
        return std::nullopt;
    return std::clamp((x - offset) / span, 0.0, 1.0);
}

QString accessibilityLabel(Phase phase)
{
    return phase == Phase::finished ? QStringLiteral("Recording")
                                    : QStringLiteral("Transcription progress");
}

QString timeText(double seconds)
{
    const qint64 whole = seconds > 0 ? qint64(seconds) : 0;
    if (whole < 3600)
        return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
    return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, (whole % 3600) / 60, whole % 60);
}

QString accessibilityValueText(
    Phase phase, const Progress& progress, std::optional<double> time, double duration)
{
    if (phase == Phase::finished && time)
        return timeText(*time) + QStringLiteral(" of ") + timeText(duration);
    return QStringLiteral("%1 of %2 parts").arg(progress.done).arg(progress.total);
}

} // namespace lumavert::RecordingWaveform
