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

// The key as the keyboard reports it: a platform virtual key code and the device-dependent
// modifier bit that tells a right-hand key from its left-hand twin (the Globe key by the
// secondary-fn bit). Key events are reported in this layout on every platform.
QString displayName(HotkeyKey key);
qint64 keyCode(HotkeyKey key);
quint64 deviceFlagMask(HotkeyKey key);
bool isDown(HotkeyKey key, quint64 eventFlags);
// The key-down that newer Globe keys send besides their flag change; it passes untouched.
bool isEcho(HotkeyKey key, qint64 keyCode);

} // namespace lumavert
