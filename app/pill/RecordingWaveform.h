#pragma once

#include "app/ui/WaveformProgress.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumavert::RecordingWaveform {

// The row of bars for a canvas, in points with the origin at the top left.
struct Layout
{
    int count = 1;
    double span = 3;
    double offset = 0;
    double baseline = 0;
    double maxBar = 0;
};

inline constexpr double barWidth = 3;
inline constexpr double pitch = 5.6;
inline constexpr double gap = 2.6;

Layout layout(double width, double height);

// One bar of a frame.
struct Bar
{
    double x = 0;
    double f = 0;
    double lit = 0;
    double tint = 0;
    double bright = 0;
    double alpha = 1;
    double height = 3;
};

// What the bars of a frame need of the motion and the inputs.
struct FrameInputs
{
    double clock = 0;
    double fill = 0;
    double heat = 0;
    double dim = 0;
    bool reduceMotion = false;
    std::optional<double> sweep;
    // The playhead's fraction, when there is a playback position.
    std::optional<double> playhead;
    bool binsEmpty = false;
};

std::vector<Bar> bars(const Layout& layout, const std::vector<float>& levels, FrameInputs in);

// The playback fraction of a click at `x`, or nothing when a click must not seek.
std::optional<double> seekFraction(
    double x, Phase phase, bool canSeek, double duration, double span, double offset);

QString accessibilityLabel(Phase phase);
// "3 of 10 parts", or the two times once finished with a playback position.
QString accessibilityValueText(
    Phase phase, const Progress& progress, std::optional<double> time, double duration);
// Whole seconds as "m:ss", from an hour on "h:mm:ss"; negative counts as 0.
QString timeText(double seconds);

} // namespace lumavert::RecordingWaveform
