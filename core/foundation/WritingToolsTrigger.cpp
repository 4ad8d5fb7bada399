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

WritingToolsTrigger reconciled(HotkeyKey talkKey, WritingToolsTrigger trigger)
{
    if (trigger == WritingToolsTrigger::doubleTapRightOption && talkKey == HotkeyKey::rightOption)
        return WritingToolsTrigger::doubleTapRightCommand;
    if (trigger == WritingToolsTrigger::doubleTapRightCommand && talkKey == HotkeyKey::rightCommand)
        return WritingToolsTrigger::doubleTapRightOption;
    return trigger;
}

QString title(WritingToolsTrigger trigger)
{
    switch (trigger) {
    case WritingToolsTrigger::doubleTapRightOption:
        return QStringLiteral("Double-tap Right Alt");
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
