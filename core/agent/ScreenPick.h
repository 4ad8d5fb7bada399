#pragma once

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert::ScreenPick {

// Longest side of a capture in pixels.
constexpr int maxSide = 1600;
// The system's password and authentication prompts.
const QSet<QString>& systemAgents();

// The displays a capture covers, at most two, in capture order: where the user works, then
// where the pointer is. All frames and the pointer share one coordinate space.
std::vector<int> byOverlap(const std::vector<QRectF>& displays,
    const std::optional<QRectF>& focusedWindow, const QPointF& pointer);
// The pointer on a screen as 0–1000 from the top left; the frame's origin is at the bottom left.
std::optional<std::pair<int, int>> spot(const QPointF& point, const QRectF& screen);
std::pair<int, int> fitted(int width, int height, int greatestSide);
bool skipsApp(const std::optional<QString>& bundleID, const QString& ownBundleID);
bool skipsWindow(const std::optional<QString>& bundleID, const std::optional<QString>& title,
    const QString& ownBundleID);

} // namespace lumavert::ScreenPick
