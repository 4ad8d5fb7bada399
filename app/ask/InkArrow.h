#pragma once

#include "platform/Clock.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// A small ink arrow that flies from the pointer to where the text will go, along an arc that
// rises above both ends. Points are desktop pixels with the origin at the top left. Its window
// is override-redirect, never focused and takes no clicks; it is shaped to its strokes.
namespace InkArrow {

inline constexpr double arrowWidth = 34;
inline constexpr double arrowHeight = 18;
// Closer than this to the pointer, the arrow has nowhere to fly.
inline constexpr double shortestFlight = 24;
inline constexpr std::chrono::milliseconds frame { 8 };
inline constexpr std::chrono::milliseconds fadeOut { 140 };

// Where along the arc the arrow is at a time in 0–1 of the flight, and which way it heads
// (radians, y downward as the screen's).
struct Pose
{
    QPointF centre;
    double angle = 0;
    bool operator==(const Pose&) const = default;
};

// The control point of the arc from `start` to `target`.
QPointF control(const QPointF& start, const QPointF& target);
Pose pose(const QPointF& start, const QPointF& target, double t);
// The arrow's outline in a rectangle: a wave that dies out, a straight run and the head.
QPainterPath path(const QRectF& rect);

// Flies the arrow from `from` (the pointer when none) to `to`, and returns once it has faded;
// no arrow with reduce motion on or a flight too short. Main thread.
QCoro::Task<> fly(std::optional<QPointF> from, QPointF to, std::chrono::milliseconds duration,
    bool reduceMotion, Clock& clock = Clock::system());

} // namespace InkArrow
} // namespace lumavert
