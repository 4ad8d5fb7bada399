#pragma once

#include <QSet>
#include <QString>

namespace lumavert {

// Applications that need special handling by insertion. Each macOS bundle identifier has the
// Linux desktop-file ids of the same application beside it. Membership is an exact,
// case-sensitive comparison.
struct AppQuirks
{
    // Terminals: never typed into through accessibility, never sent a bare Ctrl+V (see
    // PasteKeys).
    static const QSet<QString>& forcePaste();
    // Terminals that bind no Ctrl+Shift+V: pasted into with Shift+Insert (xterm and its
    // Unicode twin, by desktop-file id and by WM_CLASS).
    static const QSet<QString>& pastesWithShiftInsert();
    // Terminals among those that enable their Paste only once they have asked what the
    // clipboard holds, which they do when it changes hands (GNOME's terminal).
    static const QSet<QString>& pastesOnceClipboardSeen();
    // Applications that answer an accessible text write with success and change nothing
    // (Firefox): their text goes by paste at once, without a wait for a write that never shows.
    static const QSet<QString>& ignoresAccessibleSets();
    // Chromium and Electron applications whose accessibility tree must be switched on first.
    static const QSet<QString>& needsManualAccessibility();
};

} // namespace lumavert
