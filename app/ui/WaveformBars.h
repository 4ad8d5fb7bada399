#pragma once

#include <vector>

namespace lumavert {

// The row of bars the waveform drawers lay out: bars `pitch` apart (a bar and the gap after
// it), `gap` between two.
namespace WaveformBars {

// How many bars fit in `width`; at least one.
int fit(double width, double pitch, double gap);
// From the first bar's left edge to the last one's right.
double span(int count, double pitch, double gap);
// The loudest of `bins` under bar `index` when `count` bars share them out; `bins` not empty.
float peak(const std::vector<float>& bins, int index, int count);

} // namespace WaveformBars
} // namespace lumavert
