#pragma once

#include <QString>

namespace lumavert {

// What the desktop does with the fn (Globe) key besides passing it on. Linux desktops keep no
// such setting, so the live reading is always `doNothing`; the case names stay as stored.
enum class GlobeKeyAction {
    unknown,
    systemDefault,
    changeInputSource,
    showEmoji,
    startDictation,
    doNothing
};

} // namespace lumavert
