#pragma once

#include "platform/Workspace.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace lumavert::PillPlacement {

// One screen in desktop coordinates (top-left origin): its whole frame and the part left free
// by panels and docks.
struct Screen
{
    QRectF frame;
    QRectF available;
    bool operator==(const Screen&) const = default;
};

// The desktop as the pill sees it when it is placed.
struct Desktop
{
    std::vector<Screen> screens;
    // Index into `screens`; nothing when there is no primary screen.
    std::optional<std::size_t> primary;
    QPointF mouse;
    // The front window is one whose place nobody may read (a native Wayland window, whose
    // caret extents are relative to itself); the pointer, which Xwayland sees only over its
    // own windows, tells nothing either.
    bool frontWindowUnplaced = false;
};

inline constexpr QSizeF panelSize { 820, 160 };
// The panel's bottom edge sits this far above the bottom of the free area.
inline constexpr double bottomMargin = 12;

// The screen holding the front window of the frontmost application: the first on-screen
// window of that process at layer 0, by its centre. Only that first window is considered.
std::optional<std::size_t> screenOfFrontmostWindow(std::optional<qint32> frontmostPid,
    const std::vector<Workspace::WindowInfo>& windows, const std::vector<Screen>& screens);

// The front window's screen, else the one under the mouse, else the primary one; the primary
// one first when the front window's place is unknown.
std::optional<std::size_t> chooseScreen(
    std::optional<std::size_t> frontWindowScreen, const Desktop& desktop);

// The panel's top-left corner: centred across the free area, its bottom edge 12 px above it.
QPointF panelOrigin(const QRectF& available, QSizeF panel = panelSize);

// All of it: nothing when there is no screen at all.
std::optional<QPointF> place(std::optional<qint32> frontmostPid,
    const std::vector<Workspace::WindowInfo>& windows, const Desktop& desktop,
    QSizeF panel = panelSize);

} // namespace lumavert::PillPlacement
