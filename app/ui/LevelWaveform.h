#pragma once

#include <QRectF>

#include <vector>

namespace lumavert {

// Rises quickly and falls slowly: one step per drawn frame.
struct LevelSmoother
{
    static constexpr double attack = 0.55;
    static constexpr double release = 0.14;
    double value = 0;

    double step(double level)
    {
        const double k = level > value ? attack : release;
        value += (level - value) * k;
        return value;
    }
};

// The geometry of one frame of the level meter: bars tallest in the middle, rippling with time.
namespace LevelWaveform {

struct Params
{
    int bars = 13;
    double barWidth = 2;
    double gap = 3;
    double maxHeight = 18;
    double minHeight = 3;
};

struct Bar
{
    QRectF rect;
    double alpha;
    // Where on the AI gradient the bar takes its colour, 0…1.
    double position;
};

double envelope(int index, int bars);
// 1 under reduce motion; otherwise 0.56…1, moving with time t (seconds).
double ripple(int index, double t, bool reduceMotion);
// One frame for a canvas of the given size and an already smoothed level.
std::vector<Bar> frame(
    const Params& params, double width, double height, double level, double t, bool reduceMotion);

} // namespace LevelWaveform
} // namespace lumavert
