#pragma once

#include "app/ui/ThemeRuntime.h"

#include <QColor>

#include <array>

namespace lumavert {

// The colours of a share card, taken from the theme's light roles so a card looks the same in
// light and dark appearance.
struct ShareCardPalette
{
    QColor base;
    QColor deep;
    std::array<QColor, 4> glow;
    bool operator==(const ShareCardPalette&) const = default;

    // The palette of a theme state.
    static ShareCardPalette from(const ThemeRuntime::State& state);
    // The palette of the theme in force, read once.
    static ShareCardPalette current();
    // A colour from 0xRRGGBB darkened by `factor`.
    static QColor shaded(Color value, double factor);
};

} // namespace lumavert
