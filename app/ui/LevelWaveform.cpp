#include "app/ui/LevelWaveform.h"

#include "app/ui/WaveformBars.h"

#include <algorithm>
#include <cmath>

namespace lumavert::LevelWaveform {

double envelope(int index, int bars)
{
    const double c = (bars - 1) / 2.0;
    if (c == 0)
        return 0.12;
    const double d = index - c;
    return std::max(0.12, 1 - d * d / (1.12 * c * c));
}

double ripple(int index, double t, bool reduceMotion)
{
    if (reduceMotion)
        return 1;
    return 0.78 + 0.22 * std::sin(1.7 * index + 7.3 * t);
}

std::vector<Bar> frame(
    const Params& params, double width, double height, double level, double t, bool reduceMotion)
{
    std::vector<Bar> bars;
    const int n = params.bars;
    if (n <= 0)
        return bars;
    const double pitch = params.barWidth + params.gap;
    double x = (width - WaveformBars::span(n, pitch, params.gap)) / 2;
    for (int i = 0; i < n; ++i) {
        const double v = envelope(i, n) * level * ripple(i, t, reduceMotion);
        const double h
            = std::clamp(params.minHeight + (params.maxHeight - params.minHeight) * v * 1.25,
                params.minHeight, params.maxHeight);
        const double o = 2 * v + 0.25;
        const double alpha = o < 1 ? 0.4 + 0.6 * o : 1.0;
        const double position = n == 1 ? 0.5 : double(i) / (n - 1);
        bars.push_back({ QRectF(x, (height - h) / 2, params.barWidth, h), alpha, position });
        x += pitch;
    }
    return bars;
}

} // namespace lumavert::LevelWaveform
