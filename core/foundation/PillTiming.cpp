#include "core/foundation/PillTiming.h"

#include <algorithm>

namespace lumavert::PillTiming {

double heldSeconds(bool first, bool second, const QDateTime& later, const QDateTime& earlier)
{
    if (!first || !second)
        return 0;
    return std::max(0.0, double(earlier.msecsTo(later)) / 1000.0);
}

std::pair<double, double> padded(std::pair<double, double> durations)
{
    return { durations.first + 0.1, durations.second };
}

} // namespace lumavert::PillTiming
