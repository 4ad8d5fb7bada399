#pragma once

#include "platform/KeyEvents.h"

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

// The key as the key events name it, and the modifier flag that tells it from its left-hand
// twin while it is held.
QString displayName(HotkeyKey key);
// The key's name in a sentence or on a keycap: the display name without the globe.
QString shortName(HotkeyKey key);
// The key held with the talk key to ask Lumavert: Ctrl, or Shift when the talk key is a Ctrl.
QString agentModifierName(HotkeyKey key);
KeyEvents::Key keyCode(HotkeyKey key);
KeyEvents::Modifiers deviceFlagMask(HotkeyKey key);
bool isDown(HotkeyKey key, KeyEvents::Modifiers modifiers);
// The key-down that newer Globe keys send besides their flag change; it passes untouched.
bool isEcho(HotkeyKey key, KeyEvents::Key pressed);

} // namespace lumavert
