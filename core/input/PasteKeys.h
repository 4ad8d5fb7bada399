#pragma once

#include <QString>

namespace lumavert {

class Workspace;

// The keystroke that pastes. A terminal reads a bare Ctrl+V as the control character ^V and
// hands it to the program running in it, so a terminal never gets one.
enum class PasteShortcut {
    // Ctrl+V.
    standard,
    // Ctrl+Shift+V, as terminals take it.
    terminal,
    // Ctrl+Shift+V once the terminal has asked what the clipboard holds: GNOME's terminal
    // enables its Paste only then and drops the keys before.
    terminalOnceSeen,
    // Shift+Insert with the text as the primary selection too, as xterm takes it.
    shiftInsert,
};

namespace PasteKeys {

// What pastes into the application named `bundleID`; `terminal` for one known to be a terminal
// by other means (a terminal field found by its role).
PasteShortcut of(const QString& bundleID, bool terminal = false);

// What pastes into the application in front now (the one a user who switched away went to).
PasteShortcut ofFront(Workspace& workspace);

// The keys as the user presses them: "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert".
QString name(PasteShortcut shortcut);

} // namespace PasteKeys

} // namespace lumavert
