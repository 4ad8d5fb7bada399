#include "core/input/FnUsageAdvisor.h"

namespace lumavert::FnUsageAdvisor {

bool conflictsWithHotkey(HotkeyKey key)
{
    return key == HotkeyKey::fn;
}

QString advice()
{
    return QStringLiteral("Keyboards on Linux don't send the fn key to applications, so Lumavert "
                          "can't hear it. Choose another talk key, such as Right Ctrl.");
}

QString talkKeySettingsAnchor()
{
    return QStringLiteral("talk-key");
}

} // namespace lumavert::FnUsageAdvisor
