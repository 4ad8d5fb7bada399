#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// Light or dark, or whatever the desktop prefers.
enum class AppearanceMode { system, light, dark };

namespace AppearanceModes {

inline constexpr std::array<AppearanceMode, 3> allCases { AppearanceMode::system,
    AppearanceMode::light, AppearanceMode::dark };

QString rawValue(AppearanceMode mode);
std::optional<AppearanceMode> fromRawValue(const QString& raw);

} // namespace AppearanceModes
} // namespace lumavert
