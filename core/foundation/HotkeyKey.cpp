#include "core/foundation/HotkeyKey.h"

#include <atomic>

namespace lumavert {

namespace {

std::atomic<TalkKeySource>& processSource()
{
    static std::atomic<TalkKeySource> source { TalkKeySource::keyboard };
    return source;
}

} // namespace

TalkKeySource talkKeySource()
{
    return processSource().load();
}

void setTalkKeySource(TalkKeySource source)
{
    processSource().store(source);
}

bool canBeHeard(HotkeyKey key, TalkKeySource source)
{
    return source == TalkKeySource::keyboard || key == HotkeyKey::rightControl
        || key == HotkeyKey::rightOption;
}

HotkeyKey nearestHeard(HotkeyKey key, TalkKeySource source)
{
    if (canBeHeard(key, source))
        return key;
    return key == HotkeyKey::rightCommand ? HotkeyKey::rightOption : HotkeyKey::rightControl;
}

QString rawValue(HotkeyKey key)
{
    switch (key) {
    case HotkeyKey::fn:
        return QStringLiteral("fn");
    case HotkeyKey::rightCommand:
        return QStringLiteral("rightCommand");
    case HotkeyKey::rightOption:
        return QStringLiteral("rightOption");
    case HotkeyKey::rightControl:
        return QStringLiteral("rightControl");
    }
    return {};
}

std::optional<HotkeyKey> hotkeyKeyFromRaw(const QString& raw)
{
    for (HotkeyKey key : kAllHotkeyKeys) {
        if (rawValue(key) == raw)
            return key;
    }
    return std::nullopt;
}

QString displayName(HotkeyKey key, TalkKeySource source)
{
    if (source == TalkKeySource::desktopShortcuts) {
        if (key == HotkeyKey::rightControl)
            return QStringLiteral("Ctrl");
        if (key == HotkeyKey::rightOption)
            return QStringLiteral("Alt");
    }
    // PC keyboards label the right-hand modifiers Ctrl, Alt and Super.
    switch (key) {
    case HotkeyKey::fn:
        return QStringLiteral("fn \U0001F310");
    case HotkeyKey::rightCommand:
        return QStringLiteral("Right Super");
    case HotkeyKey::rightOption:
        return QStringLiteral("Right Alt");
    case HotkeyKey::rightControl:
        return QStringLiteral("Right Ctrl");
    }
    return {};
}

QString shortName(HotkeyKey key, TalkKeySource source)
{
    return key == HotkeyKey::fn ? QStringLiteral("fn") : displayName(key, source);
}

QString agentModifierName(HotkeyKey key)
{
    return key == HotkeyKey::rightControl ? QStringLiteral("Shift") : QStringLiteral("Ctrl");
}

KeyEvents::Key keyCode(HotkeyKey key)
{
    switch (key) {
    case HotkeyKey::fn:
        return KeyEvents::Key::function;
    case HotkeyKey::rightCommand:
        return KeyEvents::Key::rightSuper;
    case HotkeyKey::rightOption:
        return KeyEvents::Key::rightAlt;
    case HotkeyKey::rightControl:
        return KeyEvents::Key::rightControl;
    }
    return KeyEvents::Key::other;
}

KeyEvents::Modifiers deviceFlagMask(HotkeyKey key)
{
    return KeyEvents::modifierOf(keyCode(key));
}

bool isDown(HotkeyKey key, KeyEvents::Modifiers modifiers)
{
    return (modifiers & deviceFlagMask(key)) != 0;
}

bool isEcho(HotkeyKey key, KeyEvents::Key pressed)
{
    return key == HotkeyKey::fn && pressed == KeyEvents::Key::globe;
}

} // namespace lumavert
