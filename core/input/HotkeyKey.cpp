#include "core/input/HotkeyKey.h"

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

} // namespace lumavert
