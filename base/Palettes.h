#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace lumavert {

// 0x00RRGGBB, sRGB.
using Color = quint32;

// One theme palette: colour roles for light and dark appearance and the AI gradient's stops.
struct PaletteSpec
{
    struct Roles
    {
        Color primary;
        Color onPrimary;
        Color primaryContainer;
        Color onPrimaryContainer;
        Color secondaryContainer;
        Color onSecondaryContainer;
        Color tertiary;
        Color tertiaryContainer;
        Color surface;
        Color surfaceContainerLow;
        Color surfaceContainer;
        Color surfaceContainerHigh;
        Color surfaceContainerHighest;
        Color onSurface;
        Color onSurfaceVariant;
        Color outline;
        Color outlineVariant;
        bool operator==(const Roles&) const = default;
    };

    Roles light;
    Roles dark;
    std::vector<Color> ai;
    bool operator==(const PaletteSpec&) const = default;
};

// The built-in palettes, built once on first use.
namespace PaletteSpecs {

const PaletteSpec& lumavert();
const PaletteSpec& sky();
const PaletteSpec& teal();
const PaletteSpec& sage();
const PaletteSpec& lavender();
const PaletteSpec& pink();
const PaletteSpec& cosmic();
const PaletteSpec& midnight();
const PaletteSpec& graphite();
const PaletteSpec& accentBlue();
const PaletteSpec& accentPurple();
const PaletteSpec& accentPink();
const PaletteSpec& accentRed();
const PaletteSpec& accentOrange();
const PaletteSpec& accentYellow();
const PaletteSpec& accentGreen();

// Every palette with its key, in order.
const std::vector<std::pair<QString, PaletteSpec>>& all();

} // namespace PaletteSpecs
} // namespace lumavert
