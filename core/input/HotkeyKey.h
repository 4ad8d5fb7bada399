#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// The talk key. Raw values are the case names.
enum class HotkeyKey { fn, rightCommand, rightOption, rightControl };

inline constexpr std::array<HotkeyKey, 4> kAllHotkeyKeys { HotkeyKey::fn, HotkeyKey::rightCommand,
    HotkeyKey::rightOption, HotkeyKey::rightControl };

QString rawValue(HotkeyKey key);
// Any text other than a case name gives nothing.
std::optional<HotkeyKey> hotkeyKeyFromRaw(const QString& raw);

} // namespace lumavert
