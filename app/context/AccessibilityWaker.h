#pragma once

#include "platform/AccessibilitySwitch.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace lumavert {

// Asks applications to expose their accessibility trees before their fields are read or written.
// The desktop has one switch for all of them (Qt, Chromium and Electron applications build their
// trees only while it is on; GTK ones always do): the first wake turns it on when it is off, and
// releaseAll puts it back as it was found. The switch is set off the calling thread; callers that
// read at once await settled() first. The switch outlives the process (the desktop keeps it in its
// settings), so turning it on is written down first, and a later start puts back what a killed
// process left on.
class AccessibilityWaker
{
public:
    struct Dependencies
    {
        // Empty: the installed switch and the system clock.
        std::shared_ptr<AccessibilitySwitch> accessibilitySwitch;
        Clock* clock = nullptr;
        // Empty: the standard defaults.
        std::shared_ptr<UserDefaults> defaults = nullptr;
    };

    // Set while the switch is on because this application turned it on.
    static inline const QString switchedOnKey = QStringLiteral("accessibilitySwitch.turnedOn");

    // How long applications take to build their trees once the switch is on.
    static constexpr std::chrono::milliseconds settleTime { 2200 };
    static constexpr double hold = 30;

    AccessibilityWaker();
    explicit AccessibilityWaker(Dependencies dependencies);
    ~AccessibilityWaker();

    static AccessibilityWaker& shared();

    // Turns the switch on for the application, unless it is on already; nothing without an
    // application or a process. Returns at once; any thread. `holdFor` is kept for callers: the
    // switch stays on until releaseAll.
    void wakeIfNeeded(
        const std::optional<QString>& appID, std::optional<qint32> pid, double holdFor = hold);
    // Returns once a pending switch has been set and the applications have had their settle
    // time; at once when nothing was switched on. Await on the main thread.
    QCoro::Task<> settled(std::optional<qint32> pid = std::nullopt);
    // Puts the switch back as it was found. At termination; blocks briefly.
    void releaseAll();
    // At start: turns the switch back off when an earlier process turned it on and ended
    // without putting it back. Returns at once; a wake asked meanwhile waits for it.
    void restoreUnfinished();

    // Whether this process turned the switch on and has not put it back.
    bool hasSwitchedOn() const;

    // Marks a process whose tree a meeting's call-window reader switched on. The desktop's
    // switch is one for every application and never ends by itself, so a pin only records that
    // the process is being read; it is cleared when the reader lets it go. Any thread.
    void setPinned(qint32 pid, bool pinned);
    bool isPinned(qint32 pid) const;

private:
    void switchOn();
    void restore();
    void waitForPending();

    Dependencies m_dependencies;
    Clock& m_clock;
    mutable std::mutex m_lock;
    bool m_tried = false;
    bool m_switchedOn = false;
    std::optional<qint64> m_onAtMs;
    std::optional<QFuture<void>> m_pending;
    QSet<qint32> m_pinned;
};

} // namespace lumavert
