#pragma once

#include <QDateTime>

#include <utility>

namespace lumavert::PillTiming {

// How long a pending notice waits before it shows.
inline constexpr double noticeDelay = 1.8;
// How long the pill lands before it comes to rest.
inline constexpr double landingDuration = 0.26;
// How long the pill stays quiet once at rest.
inline constexpr double restQuietDuration = 0.5;

// Seconds from `earlier` to `later` when both conditions hold, never negative; otherwise 0.
double heldSeconds(bool first, bool second, const QDateTime& later, const QDateTime& earlier);
// The first duration plus 0.1 s, the second unchanged.
std::pair<double, double> padded(std::pair<double, double> durations);

} // namespace lumavert::PillTiming
