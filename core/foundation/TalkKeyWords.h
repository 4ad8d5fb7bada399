#pragma once

#include "core/foundation/HotkeyKey.h"

#include <QString>

namespace lumavert {

// What the user has to start a dictation with, as the words must tell it.
enum class TalkKeyKind {
    // A key held while speaking and let go to finish.
    heldKey,
    // The desktop tells only a key's presses: one starts, the next finishes.
    pressOnly,
    // No key reaches Lumavert in the windows people type in: only a shortcut the user makes in
    // the desktop's settings, running the hands-free toggle.
    desktopShortcut,
};

// The desktops whose shortcut settings the words can point to.
enum class ShortcutDesktop { other, gnome, kde, sway };

// From XDG_CURRENT_DESKTOP, a colon-separated list ("ubuntu:GNOME").
ShortcutDesktop shortcutDesktopNamed(const QString& currentDesktop);

// Every text that tells how to start a dictation, from one answer of what is heard: no view
// says "hold" or "double-tap" where no held key is heard.
struct TalkKeyWords
{
    TalkKeyKind kind = TalkKeyKind::heldKey;
    ShortcutDesktop desktop = ShortcutDesktop::other;
    HotkeyKey key = HotkeyKey::rightControl;
    TalkKeySource source = TalkKeySource::keyboard;
    // The key's tap failed or hears no keyboard just now.
    bool unavailable = false;

    static constexpr const char* toggleCommand = "lumavert --toggle-hands-free";
    static constexpr const char* askCommand = "lumavert --toggle-ask";

    // A key the user can press is named (a keycap is shown).
    bool namesKey() const { return !unavailable && kind != TalkKeyKind::desktopShortcut; }
    // Taps, double taps and keys pressed with the held key are heard.
    bool tapsHeard() const;
    QString keyName() const { return shortName(key, source); }

    // Where the desktop's own shortcuts are made.
    QString shortcutPlace() const;
    // One sentence: how to make the shortcut that runs `command`.
    QString makeShortcut(const QString& command = QString::fromLatin1(toggleCommand)) const;

    // The readiness line of the tray's menu and the pill.
    QString readyLine() const;
    // The first page's line under its title.
    QString pageLine() const;
    // The footer's line beside the keycap.
    QString footerLine() const;
    // The pill's dictate button.
    QString dictateTitle() const;
    // The empty first page's prompt: a verb and a rest around the keycap, or a whole line.
    QString promptVerb() const;
    QString promptRest() const;
    QString wholePrompt() const;

    // The first-run window's words.
    QString welcomeLine() const;
    QString keyStepTitle() const;
    QString keyStepLine() const;
    QString tryItLine() const;
    QString doneLine() const;

    bool operator==(const TalkKeyWords&) const = default;
};

} // namespace lumavert
