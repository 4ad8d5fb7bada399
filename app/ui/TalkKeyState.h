#pragma once

#include "core/foundation/TalkKeyWords.h"

#include <QObject>
#include <QString>

namespace lumavert {

// Whether the talk key can be had, and of which kind it is: the key tap's answer at the last
// readiness refresh, what the shell found the desktop lets be heard, and the desktop. Every view
// that names the key reads its words here, so that none tells the user to hold a key nothing
// hears, and each says instead what else starts a dictation. Main thread.
class TalkKeyState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)

public:
    static TalkKeyState& shared();

    // Until the tap has answered, the key counts as there.
    bool unavailable() const { return m_unavailable || !m_keyboardHeard; }
    void setUnavailable(bool unavailable);
    // Whether the running tap hears a keyboard now: one may go (unplugged) and come back
    // long after the readiness refresh.
    void setKeyboardHeard(bool heard);
    // No key reaches the windows people type in (a Wayland desktop heard through X11 only).
    void setNeedsShortcut(bool needs);
    // The tap tells presses only, never a release (found at the first press on some portals).
    void setPressOnly(bool pressOnly);
    void setDesktop(ShortcutDesktop desktop);

    TalkKeyKind kind() const;
    ShortcutDesktop desktop() const { return m_desktop; }
    // The words for `key`, as the process's talk-key source names it.
    TalkKeyWords words(HotkeyKey key) const;

signals:
    void changed();

private:
    TalkKeyState() = default;
    template<typename Change> void change(Change&& apply);

    bool m_unavailable = false;
    bool m_keyboardHeard = true;
    bool m_needsShortcut = false;
    bool m_pressOnly = false;
    ShortcutDesktop m_desktop = ShortcutDesktop::other;
};

} // namespace lumavert
