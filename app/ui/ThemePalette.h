#pragma once

#include "base/Palettes.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace lumavert {

// The colour palette the user chose; `system` follows the desktop's accent colour.
enum class ThemePalette {
    system,
    lumavert,
    sky,
    teal,
    sage,
    lavender,
    pink,
    cosmic,
    midnight,
    graphite
};

namespace ThemePalettes {

inline constexpr std::array<ThemePalette, 10> allCases { ThemePalette::system,
    ThemePalette::lumavert, ThemePalette::sky, ThemePalette::teal, ThemePalette::sage,
    ThemePalette::lavender, ThemePalette::pink, ThemePalette::cosmic, ThemePalette::midnight,
    ThemePalette::graphite };

QString rawValue(ThemePalette palette);
// Exact, case-sensitive match of a raw value.
std::optional<ThemePalette> fromRawValue(const QString& raw);
// "System", "Lumavert", "Sky", …
QString displayName(ThemePalette palette);

// The stored accent index (−1 graphite, 0 red … 6 pink) to its spec; anything else is blue.
const PaletteSpec& accentSpecForIndex(const std::optional<QVariant>& stored);
// The desktop reports an accent as a colour: the nearest accent hue, graphite when it is grey.
int accentIndexForColor(Color color);

// The colours a palette shows; `system` resolves through the accent index given.
const PaletteSpec& spec(ThemePalette palette, const std::optional<QVariant>& accentIndex);

} // namespace ThemePalettes
} // namespace lumavert
