#include "app/ui/WaveformBars.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumavert::WaveformBars {

int fit(double width, double pitch, double gap)
{
    return std::max(1, int(std::floor((width + gap) / pitch)));
}

double span(int count, double pitch, double gap)
{
    return count * pitch - gap;
}

float peak(const std::vector<float>& bins, int index, int count)
{
    // Each bar takes at least one bin, so a short recording still fills the row.
    const std::size_t n = bins.size();
    const std::size_t from = n * std::size_t(index) / std::size_t(count);
    const std::size_t to
        = std::min(n, std::max(from + 1, n * std::size_t(index + 1) / std::size_t(count)));
    return *std::max_element(
        bins.begin() + std::ptrdiff_t(from), bins.begin() + std::ptrdiff_t(to));
}

} // namespace lumavert::WaveformBars
