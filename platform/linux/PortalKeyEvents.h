#pragma once

#include "platform/KeyEvents.h"

#include <QDBusConnection>

#include <atomic>
#include <map>
#include <mutex>

class QThread;

namespace lumavert {

namespace portal_keys {
class Listener;
}

// The talk key through the desktop portal's global shortcuts (KDE Plasma's portal has them), for
// Wayland sessions where no client may read the keyboard. The session (PortalShortcutSession)
// binds them in the desktop's own form under a fixed token, so that keys the user moved in the
// desktop's settings stay with us across runs, and is made again when the portal closes it; the
// tap reports failed meanwhile, and running once it is back. The portal tells only that a
// shortcut went down and up: either Ctrl or either Alt, never Super; it neither swallows keys
// nor tells of other keys or clicks, and this tap says so through canSwallow, canObserve,
// seesOtherKeys and the press counts. KDE ends a modifier's shortcut at the release of any key
// pressed with it (at the press, for a key the desktop has a shortcut for), so Ctrl+C looks like
// a tap of Ctrl. The agent's chord, and Escape pressed with the talk key, come as shortcuts of
// their own, which end at the first key let go: the talk key is reported up then. Any other
// shortcut pressed over a held talk key is told as a key.
class PortalKeyEvents final : public KeyEvents
{
public:
    // The ids the shortcuts are registered under, and the keys they stand for.
    struct Shortcut
    {
        const char* id;
        const char* description;
        const char* trigger;
        // A modifier, or a key told as pressed while the talk key is held.
        Key key;
        // For a chord, the talk key it is pressed with; `other` for a talk key itself.
        Key heldWith;
        // The keysyms of either side's key, which all fire it.
        unsigned leftKeysym;
        unsigned rightKeysym;
    };
    // KDE fires a modifier pressed while another is held only for a trigger naming both as
    // modifiers; holding one and pressing another ends the first's shortcut at that press.
    static constexpr Shortcut shortcuts[] {
        { "talk-control", "Talk (hold Ctrl)", "Control_R", Key::rightControl, Key::other, 0xffe3,
            0xffe4 },
        { "talk-alt", "Talk (hold Alt)", "Alt_R", Key::rightAlt, Key::other, 0xffe9, 0xffea },
        { "ask-control", "Ask Lumavert (hold Ctrl, then Shift)", "CTRL+SHIFT+Shift_R",
            Key::rightShift, Key::rightControl, 0xffe1, 0xffe2 },
        { "ask-alt", "Ask Lumavert (hold Alt, then Ctrl)", "ALT+CTRL+Control_R", Key::rightControl,
            Key::rightAlt, 0xffe3, 0xffe4 },
        // Escape cancels the dictation; told as a release instead, it would insert it.
        { "cancel-control", "Cancel the dictation (Escape while holding Ctrl)", "CTRL+Escape",
            Key::escape, Key::rightControl, 0xff1b, 0xff1b },
        { "cancel-alt", "Cancel the dictation (Escape while holding Alt)", "ALT+Escape",
            Key::escape, Key::rightAlt, 0xff1b, 0xff1b },
    };
    // How long a talk key's release waits for the chord whose press ended its shortcut.
    static constexpr int chordGraceMs = 50;
    static constexpr const char* sessionToken = "lumavert_talk_key";

    explicit PortalKeyEvents(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalKeyEvents() override;

    bool start(Handler handler, StatusHandler status) override;
    // Closes the portal's session.
    void stop() override;
    bool isEnabled() const override { return m_enabled.load(); }
    void setEnabled(bool enabled) override { m_enabled.store(enabled); }
    bool mayBeDisabledSilently() const override { return false; }
    // The portal cannot keep a key from the focused application.
    void setSwallowing(const Swallowing&) override { }
    bool canSwallow() const override { return false; }
    bool canObserve(Key key) const override;
    bool seesOtherKeys() const override { return false; }
    bool tellsReleases() const override { return m_tellsReleases.load(); }
    // The desktop's name for the keys of a talk key's shortcut, as it bound them or the user
    // moved them.
    QString desktopKeyName(Key key) const override;
    // Whether the desktop can show its settings for the talk key's shortcuts (the portal's
    // version 2 can), and asks it to; false where it cannot.
    bool canConfigureShortcuts() const { return m_canConfigure.load(); }
    bool configureShortcuts();

private:
    QDBusConnection m_bus;
    QThread* m_thread = nullptr;
    portal_keys::Listener* m_listener = nullptr; // lives on m_thread
    std::atomic<bool> m_enabled { true };
    std::atomic<bool> m_canConfigure { false };
    std::atomic<bool> m_tellsReleases { true };
    mutable std::mutex m_namesMutex;
    std::map<Key, QString> m_names;
};

} // namespace lumavert
