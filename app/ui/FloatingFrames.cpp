#include "app/ui/FloatingFrames.h"

#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace lumavert::FloatingFrames {
namespace {

std::vector<QPointer<QWindow>>& windows()
{
    static std::vector<QPointer<QWindow>> all;
    return all;
}

// Inside the area where it fits; a frame larger than the area keeps its top-left inside.
QRectF within(QRectF frame, const QRectF& area)
{
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
    return frame;
}

bool covers(const QRectF& frame, const std::vector<QRectF>& taken, double spacing)
{
    return std::any_of(taken.begin(), taken.end(), [&](const QRectF& other) {
        return frame.intersects(other.adjusted(-spacing, -spacing, spacing, spacing));
    });
}

// The frame moved just past one side of `other`: above, below, left, right.
std::vector<QRectF> pastSides(const QRectF& frame, const QRectF& other, double spacing)
{
    return { frame.translated(0, other.top() - spacing - frame.bottom()),
        frame.translated(0, other.bottom() + spacing - frame.top()),
        frame.translated(other.left() - spacing - frame.right(), 0),
        frame.translated(other.right() + spacing - frame.left(), 0) };
}

} // namespace

void add(QWindow* window)
{
    auto& all = windows();
    all.erase(std::remove_if(all.begin(), all.end(),
                  [window](const QPointer<QWindow>& kept) { return !kept || kept == window; }),
        all.end());
    all.emplace_back(window);
}

std::vector<QRectF> takenBesides(const QWindow* window)
{
    std::vector<QRectF> frames;
    for (const QPointer<QWindow>& kept : windows()) {
        if (kept && kept != window && kept->isVisible()
            && kept->windowState() != Qt::WindowMinimized)
            frames.emplace_back(kept->geometry());
    }
    return frames;
}

QRectF clear(
    const QRectF& wanted, const QRectF& area, const std::vector<QRectF>& taken, double spacing)
{
    if (!covers(wanted, taken, spacing))
        return wanted;
    // Two rounds: past one frame, then past the one that move ran into.
    std::vector<QRectF> tried { wanted };
    std::vector<QRectF> free;
    for (int round = 0; round < 2; ++round) {
        std::vector<QRectF> next;
        for (const QRectF& from : tried) {
            for (const QRectF& other : taken) {
                if (!from.intersects(other.adjusted(-spacing, -spacing, spacing, spacing)))
                    continue;
                for (const QRectF& moved : pastSides(from, other, spacing)) {
                    const QRectF placed = within(moved, area);
                    if (placed != moved)
                        continue;
                    (covers(placed, taken, spacing) ? next : free).push_back(placed);
                }
            }
        }
        tried = std::move(next);
    }
    if (free.empty())
        return wanted;
    const auto distance = [&wanted](const QRectF& frame) {
        const QPointF moved = frame.topLeft() - wanted.topLeft();
        return std::hypot(moved.x(), moved.y());
    };
    // The nearest; among equals the first found, so up before down before the sides.
    return *std::min_element(free.begin(), free.end(),
        [&](const QRectF& a, const QRectF& b) { return distance(a) < distance(b) - 0.5; });
}

} // namespace lumavert::FloatingFrames
