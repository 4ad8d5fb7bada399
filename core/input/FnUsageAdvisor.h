#pragma once

#include "core/foundation/HotkeyKey.h"

#include <QString>

namespace lumavert::FnUsageAdvisor {

// Keyboards on Linux resolve fn inside the keyboard and send no key for it, so a talk key of fn
// can never arrive; nothing else on the system claims the key.
bool conflictsWithHotkey(HotkeyKey key);
// What the user is told when the talk key is fn.
QString advice();
// Where the talk key is chosen: the settings anchor of the dictation tab's key picker.
QString talkKeySettingsAnchor();

} // namespace lumavert::FnUsageAdvisor
