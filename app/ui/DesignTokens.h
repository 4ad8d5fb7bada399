#pragma once

#include "app/ui/PillStyle.h"
#include "base/Palettes.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert::DesignTokens {

// The named colours every view draws with.
enum class Token {
    primary,
    primaryContainer,
    onPrimaryContainer,
    accent,
    inkOnPrimary,
    canvas,
    surface,
    group,
    ink,
    ink2,
    ink3,
    hairline,
    selection,
    success,
    warning,
    danger,
};

std::optional<Token> tokenNamed(const QString& name);

// (0.299 R + 0.587 G + 0.114 B) / 255.
double luma(Color color);
// Very light primaries turn grey in dark appearance, where they would glare.
Color accent(Color primary, bool dark);
Color inkOnPrimary(Color primary);

// A token for one appearance of one palette, opaque.
Color resolve(Token token, bool dark, const PaletteSpec& spec);
QColor color(Token token, bool dark, const PaletteSpec& spec);

// Intensity 0…4 (more counts as 4): hairline, then primary at rising opacity.
QColor levelFill(int level, bool dark, const PaletteSpec& spec);

// Position 0 is the first stop, 1 the last; outside that range it is clamped.
QColor gradientColor(const std::vector<Color>& stops, double position, double opacity);
// True when no stop has a channel spread of 24 or more.
bool isNeutral(const std::vector<Color>& stops);

// Neutral ink of floating surfaces: white in dark appearance, grey 0.08 in light.
QColor floatingInk(double opacity, bool dark);
// What floating accent surfaces (action buttons, cards, banner arrows) fill with.
QColor accentFill(PillStyle style, bool dark, const std::vector<Color>& stops);
// The desktop's primary label colour (not the palette's primary).
QColor labelColor(bool dark);

} // namespace lumavert::DesignTokens
