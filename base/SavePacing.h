#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>

namespace lumavert {

// When an edit reaches the disk: a short pause after the last change, yet never later than
// `longest` after the first change not written, so that typing on without a pause is still
// saved and a crash loses no more than that much of it.
struct SavePacing
{
    std::chrono::milliseconds pause;
    std::chrono::milliseconds longest;

    // The wait from `nowMs` for a change made then, when the first change not written came at
    // `unsavedSinceMs` (monotonic milliseconds).
    constexpr std::chrono::milliseconds delay(qint64 unsavedSinceMs, qint64 nowMs) const
    {
        const std::chrono::milliseconds left { unsavedSinceMs + longest.count() - nowMs };
        return std::clamp(left, std::chrono::milliseconds(0), pause);
    }
};

} // namespace lumavert
