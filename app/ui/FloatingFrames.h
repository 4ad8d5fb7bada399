#pragma once

#include <QRectF>

#include <vector>

class QWindow;

namespace lumavert::FloatingFrames {

// Our floating windows (cards and panels) know each other's frames, so one never opens over
// another. Main thread.

// Between two of our floating windows placed apart.
inline constexpr double gap = 8;

// Takes part from now on; forgotten when the window goes.
void add(QWindow* window);
// The desktop frames of the shown floating windows other than `window`.
std::vector<QRectF> takenBesides(const QWindow* window);

// Where a frame wanted at `wanted` goes so it covers none of `taken` (each kept `gap` away):
// there itself when it is free, else the nearest free place inside `area` that moving it past
// one or two of them gives; when nothing is free, where it was wanted.
QRectF clear(const QRectF& wanted, const QRectF& area, const std::vector<QRectF>& taken,
    double spacing = gap);

} // namespace lumavert::FloatingFrames
