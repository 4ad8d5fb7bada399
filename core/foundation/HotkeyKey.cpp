#include "core/foundation/HotkeyKey.h"

namespace lumavert {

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

QString displayName(HotkeyKey key)
{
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

QString shortName(HotkeyKey key)
{
    return key == HotkeyKey::fn ? QStringLiteral("fn") : displayName(key);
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
