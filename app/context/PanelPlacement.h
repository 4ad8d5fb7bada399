#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace lumavert {

// Where the panels that work on another application's text go (the writing tools, the lens's
// result, the Ask panel): beside that text when its place on the desktop is known, else low and
// centred on the screen the pointer is on. Desktop pixels, origin at the top left, y downwards.
namespace PanelPlacement {

struct Screen
{
    QRectF frame;
    // The frame less panels and docks.
    QRectF visibleFrame;
};

// The card's inset inside the window where the view draws its shadow (none without a
// compositor).
inline constexpr double margin = 30;
inline constexpr double gap = 10;
inline constexpr double edgeInset = 8;
// The card's bottom edge above the work area's bottom when no text tells a place.
inline constexpr double lowBottom = 64;

// This desktop's screens, the primary one first.
QList<Screen> desktopScreens();

// Where a box an application gave for its text lies on the desktop. A native Wayland window
// counts its boxes from its own surface's corner (`windowRelative`): they need that corner's
// place, `surface`, which only the compositor knows. Nothing when it is not known, or for a box of
// no size or an absurd one.
std::optional<QRectF> onDesktop(
    const QRectF& box, bool windowRelative, const std::optional<QPointF>& surface);

// The screen holding the anchor's centre (else the first it meets), else the pointer's, else
// the first; nothing without screens. The first screen is the primary one.
std::optional<Screen> screenFor(
    const std::optional<QRectF>& anchor, const QPointF& pointer, const QList<Screen>& screens);

// The window's top-left corner: its card starts at the anchor's left edge, `gap` below it, or
// above it when it would not fit below, and stays `edgeInset` inside the work area. Without an
// anchor on a screen the card is centred on the pointer's screen, its bottom `lowBottom` above the
// work area's.
QPointF topLeft(const std::optional<QRectF>& anchor, const QPointF& pointer, const QSizeF& window,
    const QList<Screen>& screens, double cardMargin = margin);

} // namespace PanelPlacement
} // namespace lumavert
