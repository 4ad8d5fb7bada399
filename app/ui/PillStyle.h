#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// How the pill and the other floating accent surfaces are drawn.
enum class PillStyle { soft, color, quiet };

namespace PillStyles {

inline constexpr std::array<PillStyle, 3> allCases { PillStyle::soft, PillStyle::color,
    PillStyle::quiet };

QString rawValue(PillStyle style);
std::optional<PillStyle> fromRawValue(const QString& raw);
// "Soft", "Color", "Quiet".
QString displayName(PillStyle style);

} // namespace PillStyles
} // namespace lumavert
