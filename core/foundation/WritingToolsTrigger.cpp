#include "core/foundation/WritingToolsTrigger.h"

namespace lumavert {

QString rawValue(WritingToolsTrigger trigger)
{
    switch (trigger) {
    case WritingToolsTrigger::doubleTapRightOption:
        return QStringLiteral("doubleTapRightOption");
    case WritingToolsTrigger::doubleTapRightCommand:
        return QStringLiteral("doubleTapRightCommand");
    case WritingToolsTrigger::shortcutOnly:
        return QStringLiteral("shortcutOnly");
    }
    return {};
}

std::optional<WritingToolsTrigger> writingToolsTriggerFromRaw(const QString& raw)
{
    for (WritingToolsTrigger trigger : kAllWritingToolsTriggers) {
        if (rawValue(trigger) == raw)
            return trigger;
    }
    return std::nullopt;
}

WritingToolsTrigger reconciled(HotkeyKey talkKey, WritingToolsTrigger trigger, TalkKeySource source)
{
    if (trigger == WritingToolsTrigger::doubleTapRightOption && talkKey == HotkeyKey::rightOption)
        trigger = WritingToolsTrigger::doubleTapRightCommand;
    else if (trigger == WritingToolsTrigger::doubleTapRightCommand
        && talkKey == HotkeyKey::rightCommand)
        trigger = WritingToolsTrigger::doubleTapRightOption;
    const auto tapped = key(trigger);
    if (tapped && !canBeHeard(*tapped, source))
        return WritingToolsTrigger::shortcutOnly;
    return trigger;
}

QString title(WritingToolsTrigger trigger, TalkKeySource source)
{
    switch (trigger) {
    case WritingToolsTrigger::doubleTapRightOption:
        return QStringLiteral("Double-tap ") + displayName(HotkeyKey::rightOption, source);
    case WritingToolsTrigger::doubleTapRightCommand:
        return QStringLiteral("Double-tap Right Super");
    case WritingToolsTrigger::shortcutOnly:
        return QStringLiteral("Shortcut only");
    }
    return {};
}

std::optional<HotkeyKey> key(WritingToolsTrigger trigger)
{
    switch (trigger) {
    case WritingToolsTrigger::doubleTapRightOption:
        return HotkeyKey::rightOption;
    case WritingToolsTrigger::doubleTapRightCommand:
        return HotkeyKey::rightCommand;
    case WritingToolsTrigger::shortcutOnly:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace lumavert
