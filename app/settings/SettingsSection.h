#pragma once

#include "core/foundation/SettingsRoute.h"

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// Places an anchor word or a failing setup check can point to.
enum class SettingsSection {
    account,
    gemini,
    dictation,
    writing,
    shortcuts,
    microphone,
    sounds,
    general,
    appearance,
    privacy,
    advanced,
    about
};

namespace SettingsSections {

inline constexpr std::array<SettingsSection, 12> allCases { SettingsSection::account,
    SettingsSection::gemini, SettingsSection::dictation, SettingsSection::writing,
    SettingsSection::shortcuts, SettingsSection::microphone, SettingsSection::sounds,
    SettingsSection::general, SettingsSection::appearance, SettingsSection::privacy,
    SettingsSection::advanced, SettingsSection::about };

QString rawValue(SettingsSection section);
// Exact, case-sensitive.
std::optional<SettingsSection> fromRawValue(const QString& raw);
// Lower-cased and trimmed of spaces and tabs, then an alias or a case name.
std::optional<SettingsSection> fromAnchor(const std::optional<QString>& anchor);
SettingsTab homeTab(SettingsSection section);

} // namespace SettingsSections
} // namespace lumavert
