#pragma once

#include "core/foundation/HotkeyKey.h"

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// How the writing tools are opened. Raw values are the case names.
enum class WritingToolsTrigger { doubleTapRightOption, doubleTapRightCommand, shortcutOnly };

inline constexpr std::array<WritingToolsTrigger, 3> kAllWritingToolsTriggers {
    WritingToolsTrigger::doubleTapRightOption, WritingToolsTrigger::doubleTapRightCommand,
    WritingToolsTrigger::shortcutOnly
};

QString rawValue(WritingToolsTrigger trigger);
std::optional<WritingToolsTrigger> writingToolsTriggerFromRaw(const QString& raw);

// A double tap of the talk key itself would fight the talk key, so such a trigger moves to the
// other modifier; a double tap the source cannot hear leaves only the shortcut; every other pair
// stays as it is.
WritingToolsTrigger reconciled(
    HotkeyKey talkKey, WritingToolsTrigger trigger, TalkKeySource source = talkKeySource());

QString title(WritingToolsTrigger trigger, TalkKeySource source = talkKeySource());
// The modifier whose double tap opens the writing tools; none for shortcutOnly.
std::optional<HotkeyKey> key(WritingToolsTrigger trigger);

} // namespace lumavert
