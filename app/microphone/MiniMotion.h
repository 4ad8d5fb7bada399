#pragma once

#include "app/ui/WaveformProgress.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace lumavert {

// The lit fraction of a small transcription waveform, carried from frame to frame. It follows
// the work's progress and never goes back.
class MiniMotion
{
public:
    // The fraction that should be lit now.
    static double targetFill(RecordingWaveform::Phase phase,
        const RecordingWaveform::Progress& progress, const QDateTime& now);
    // One bar level per bar, normalised to the loudest and kept off the floor.
    static std::vector<double> levels(const std::vector<float>& bins, int count);
    // Bars of 2 points on a 3.5-point pitch.
    static int barCount(double width);

    // Runs once per frame; answers the lit fraction.
    double step(double target, const QDateTime& now);

    std::optional<double> fill() const { return m_fill; }

private:
    std::optional<double> m_fill;
    std::optional<QDateTime> m_last;
};

} // namespace lumavert
