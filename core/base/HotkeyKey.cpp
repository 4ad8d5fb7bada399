#include "core/base/HotkeyKey.h"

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

qint64 keyCode(HotkeyKey key)
{
    switch (key) {
    case HotkeyKey::fn:
        return 63;
    case HotkeyKey::rightCommand:
        return 54;
    case HotkeyKey::rightOption:
        return 61;
    case HotkeyKey::rightControl:
        return 62;
    }
    return -1;
}

quint64 deviceFlagMask(HotkeyKey key)
{
    switch (key) {
    case HotkeyKey::fn:
        return 0x800000;
    case HotkeyKey::rightCommand:
        return 0x10;
    case HotkeyKey::rightOption:
        return 0x40;
    case HotkeyKey::rightControl:
        return 0x2000;
    }
    return 0;
}

bool isDown(HotkeyKey key, quint64 eventFlags)
{
    return (eventFlags & deviceFlagMask(key)) != 0;
}

bool isEcho(HotkeyKey key, qint64 keyCode)
{
    return key == HotkeyKey::fn && keyCode == 179;
}

} // namespace lumavert
