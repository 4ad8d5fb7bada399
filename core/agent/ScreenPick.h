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
// The system's password and authentication prompts: the identifiers as first listed, with this
// platform's (lower-cased) beside them. Ask isSystemAgent: it also knows the families.
const QSet<QString>& systemAgents();
// A password or authentication prompt of the system: polkit agents, the keyring's prompter,
// GnuPG's pinentry programs and SSH's askpass helpers, in any spelling of their ids.
bool isSystemAgent(const QString& appID);

// The displays a capture covers, at most two, in capture order: where the user works, then
// where the pointer is. All frames and the pointer share one coordinate space.
std::vector<int> byOverlap(const std::vector<QRectF>& displays,
    const std::optional<QRectF>& focusedWindow, const QPointF& pointer);
// The pointer on a screen as 0–1000 from the top left. The point and the frame are in desktop
// pixels with the origin at the top left, as the window system gives them.
std::optional<std::pair<int, int>> spot(const QPointF& point, const QRectF& screen);
std::pair<int, int> fitted(int width, int height, int greatestSide);
bool skipsApp(const std::optional<QString>& bundleID, const QString& ownBundleID);
bool skipsWindow(const std::optional<QString>& bundleID, const std::optional<QString>& title,
    const QString& ownBundleID);

} // namespace lumavert::ScreenPick
