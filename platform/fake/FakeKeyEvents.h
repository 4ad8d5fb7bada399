#pragma once

#include "platform/KeyEvents.h"

#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace lumavert {

// A keyboard in memory. Tests press and release keys; each event runs the tap's handler on the
// test's thread, as the tap thread would, and what the handler lets pass is recorded as what the
// focused application saw. Modifier flags are kept as a keyboard keeps them.
class FakeKeyEvents final : public KeyEvents
{
public:
    bool start(Handler handler, StatusHandler status) override;
    void stop() override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    void setSwallowing(const Swallowing& swallowing) override;
    bool canObserve(Key key) const override;
    bool mayBeDisabledSilently() const override;
    bool seesOtherKeys() const override;
    bool tellsReleases() const override;
    std::optional<quint64> leftButtonPresses() const override;
    // Keys typed through typeKey or post, as the seam counts them.
    std::optional<quint64> keyPresses() const override;
    // The user presses the left mouse button somewhere.
    void pressLeftButton();
    // The pointer goes unseen, as a tap that is not running.
    void setPointerUnseen(bool unseen);

    // The next start() reports failure with this detail.
    void failNextStart(const QString& detail);
    // The next start() reports nothing at all, as a tap thread that never comes up.
    void stayQuietOnNextStart();
    // Reports `running` late, for a start that stayed quiet.
    void reportRunning();
    // The running tap is lost, as a portal session the desktop closed.
    void reportFailed(const QString& detail);
    void setUnobservable(Key key);
    // A keyboard that tells no key pressed while the talk key is held, as the portal's; read when
    // the engine starts.
    void setOtherKeysUnseen();
    // A tap that tells presses only, never a release, as some desktops' portals.
    void tellPressesOnly();
    // A keyboard whose tap is only ever switched off with a notice.
    void setDisabledOnlyWithNotice();
    // Reports `noKeyboard`, as a tap whose last keyboard went; reportRunning when one comes.
    void reportNoKeyboard();
    bool isStarted() const;
    int startCount() const;

    // Runs one event through the tap. Without a running tap every event passes.
    Disposition post(const Event& event);
    Disposition pressModifier(Key key);
    Disposition releaseModifier(Key key);
    Disposition typeKey(Key key, qint64 sourceUserData = 0, bool isRepeat = false);
    // The system switches the tap off: as with a slow callback (with a notice) or silently.
    Disposition disableWithNotice();
    void disableSilently();

    Modifiers modifiers() const;
    Swallowing swallowing() const;
    std::vector<Event> passed() const;
    void clearPassed();

private:
    Modifiers modifiersLocked() const;

    mutable std::mutex m_mutex;
    Handler m_handler;
    StatusHandler m_status;
    bool m_started = false;
    bool m_enabled = false;
    int m_startCount = 0;
    std::optional<QString> m_failNext;
    bool m_quietNext = false;
    std::set<Key> m_unobservable;
    bool m_disabledOnlyWithNotice = false;
    bool m_otherKeysUnseen = false;
    bool m_pressesOnly = false;
    std::set<Key> m_modifiersDown;
    Swallowing m_swallowing;
    std::vector<Event> m_passed;
    quint64 m_leftPresses = 0;
    quint64 m_keyPresses = 0;
    bool m_pointerUnseen = false;
};

} // namespace lumavert
