#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace lumavert {

// Where the writing-tools panel goes: its card (inside the window by the card's margin on every
// side) starts at the selection's left edge, 10 px below it, or above it when it would not fit
// below, and stays 8 px inside the screen's work area. Desktop pixels, origin at the top left,
// y downwards.
namespace WritingToolsPlacement {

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

// The window's top-left corner. Without an anchor the panel goes at the pointer. The first
// screen is the primary one.
QPointF topLeft(const std::optional<QRectF>& anchor, const QPointF& pointer, const QSizeF& window,
    const QList<Screen>& screens, double cardMargin = margin);

} // namespace WritingToolsPlacement
} // namespace lumavert
