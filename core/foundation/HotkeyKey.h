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

// Where the talk key is heard. The desktop's shortcuts (the Wayland portal's) tell only that
// either Ctrl or either Alt went down or up: Super, fn and the side of a key never arrive.
enum class TalkKeySource { keyboard, desktopShortcuts };

// The process's, set at start with the key tap; the keyboard until then.
TalkKeySource talkKeySource();
void setTalkKeySource(TalkKeySource source);
// Whether the key can be heard from the source.
bool canBeHeard(HotkeyKey key, TalkKeySource source = talkKeySource());
// The key when it can be heard, else the nearest one that can: Ctrl for fn, which PC keyboards
// put beside Ctrl, and Alt for Super, its neighbour.
HotkeyKey nearestHeard(HotkeyKey key, TalkKeySource source = talkKeySource());

QString rawValue(HotkeyKey key);
// Any text other than a case name gives nothing.
std::optional<HotkeyKey> hotkeyKeyFromRaw(const QString& raw);

// The key as the key events name it, and the modifier flag that tells it from its left-hand
// twin while it is held. From the desktop's shortcuts either side fires, so no side is named.
QString displayName(HotkeyKey key, TalkKeySource source = talkKeySource());
// The key's name in a sentence or on a keycap: the display name without the globe.
QString shortName(HotkeyKey key, TalkKeySource source = talkKeySource());
// The key held with the talk key to ask Lumavert: Ctrl, or Shift when the talk key is a Ctrl.
QString agentModifierName(HotkeyKey key);
KeyEvents::Key keyCode(HotkeyKey key);
KeyEvents::Modifiers deviceFlagMask(HotkeyKey key);
bool isDown(HotkeyKey key, KeyEvents::Modifiers modifiers);
// The key-down that newer Globe keys send besides their flag change; it passes untouched.
bool isEcho(HotkeyKey key, KeyEvents::Key pressed);

} // namespace lumavert
