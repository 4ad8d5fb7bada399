#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace lumavert::AskPanelPlacement {

inline constexpr double cardWidth = 560;
inline constexpr double leastCardHeight = 140;
// The clear band around the card where a compositor shows its shadow.
inline constexpr double shadowMargin = 44;
inline constexpr double freeBottom = 64;
inline constexpr double hostedBottom = 24;
inline constexpr double hostedTop = 64;
inline constexpr double freeCeiling = 0.7;
// Where the system names no screen.
inline constexpr QRectF fallbackArea { 0, 0, 1440, 900 };

struct Result
{
    // The window, in the desktop's coordinates (origin top left).
    QRectF frame;
    QSizeF card;
    bool operator==(const Result&) const = default;
};

// The card at the bottom of the host window when one is given (and visible), else near the
// bottom of the screen area, as tall as its content asks within its floor and ceiling; the
// window is the card with `margin` on every side (0 without a compositor).
Result place(double contentHeight, const QRectF& area, const std::optional<QRectF>& host,
    double margin = shadowMargin);

} // namespace lumavert::AskPanelPlacement
