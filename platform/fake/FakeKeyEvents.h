#pragma once

#include "platform/KeyEvents.h"

#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace lumavert {

// A keyboard in memory. Tests press and release keys; each event runs the tap's handler on the
// test's thread, as the tap thread would, and what the handler lets pass is recorded as what the
// frontmost application saw. Modifier flags are kept as a keyboard keeps them.
class FakeKeyEvents final : public KeyEvents
{
public:
    bool start(Handler handler, StatusHandler status) override;
    void stop() override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    void setSwallowing(const Swallowing& swallowing) override;
    bool canObserve(qint64 keyCode) const override;

    // The next start() reports failure with this detail.
    void failNextStart(const QString& detail);
    // The next start() reports nothing at all, as a tap thread that never comes up.
    void stayQuietOnNextStart();
    // Reports `running` late, for a start that stayed quiet.
    void reportRunning();
    void setUnobservable(qint64 keyCode);
    bool isStarted() const;
    int startCount() const;

    // Runs one event through the tap. Without a running tap every event passes.
    Disposition post(const Event& event);
    Disposition pressModifier(qint64 keyCode);
    Disposition releaseModifier(qint64 keyCode);
    Disposition typeKey(qint64 keyCode, qint64 sourceUserData = 0, bool isRepeat = false);
    // The system switches the tap off: as with a slow callback (with a notice) or silently.
    Disposition disableWithNotice();
    void disableSilently();

    quint64 flags() const;
    Swallowing swallowing() const;
    std::vector<Event> passed() const;
    void clearPassed();

    // The flag bits a modifier key sets while it is down; 0 for other keys.
    static quint64 modifierBits(qint64 keyCode);

private:
    quint64 flagsLocked() const;

    mutable std::mutex m_mutex;
    Handler m_handler;
    StatusHandler m_status;
    bool m_started = false;
    bool m_enabled = false;
    int m_startCount = 0;
    std::optional<QString> m_failNext;
    bool m_quietNext = false;
    std::set<qint64> m_unobservable;
    std::set<qint64> m_modifiersDown;
    Swallowing m_swallowing;
    std::vector<Event> m_passed;
};

} // namespace lumavert
