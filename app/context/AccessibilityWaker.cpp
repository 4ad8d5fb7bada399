#include "app/context/AccessibilityWaker.h"

#include "base/HandOver.h"
#include "base/Log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace lumavert {

AccessibilityWaker::AccessibilityWaker()
    : AccessibilityWaker(Dependencies {})
{
}

AccessibilityWaker::AccessibilityWaker(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
    , m_clock(m_dependencies.clock ? *m_dependencies.clock : Clock::system())
{
    if (!m_dependencies.accessibilitySwitch)
        m_dependencies.accessibilitySwitch = AccessibilitySwitch::current();
    if (!m_dependencies.defaults)
        m_dependencies.defaults = UserDefaults::standard();
}

AccessibilityWaker::~AccessibilityWaker()
{
    waitForPending();
}

void AccessibilityWaker::waitForPending()
{
    std::optional<QFuture<void>> pending;
    {
        std::lock_guard lock(m_lock);
        pending = m_pending;
    }
    if (pending) {
        pending->waitForFinished();
        handover::acquired(this);
    }
}

AccessibilityWaker& AccessibilityWaker::shared()
{
    // Kept for the life of the process: destroyed at exit, its worker would outlive Qt.
    static auto* waker = new AccessibilityWaker();
    return *waker;
}

void AccessibilityWaker::wakeIfNeeded(
    const std::optional<QString>& appID, std::optional<qint32> pid, double holdFor)
{
    Q_UNUSED(holdFor);
    if (!appID || appID->isEmpty() || !pid)
        return;
    std::lock_guard lock(m_lock);
    if (m_tried)
        return;
    m_tried = true;
    // After a restore still running from the start. The runs are waited on blockingly, from the
    // main thread too, so they finish on the pool: each releases the waker, each wait acquires it.
    m_pending = QtConcurrent::run(handover::Carried([this, previous = m_pending] {
        if (previous) {
            QFuture<void>(*previous).waitForFinished();
            handover::acquired(this);
        }
        switchOn();
        handover::released(this);
    }));
}

void AccessibilityWaker::restoreUnfinished()
{
    std::lock_guard lock(m_lock);
    m_pending = QtConcurrent::run(handover::Carried([this, previous = m_pending] {
        if (previous) {
            QFuture<void>(*previous).waitForFinished();
            handover::acquired(this);
        }
        restore();
        handover::released(this);
    }));
}

void AccessibilityWaker::restore()
{
    auto& defaults = *m_dependencies.defaults;
    if (!defaults.boolean(switchedOnKey).value_or(false))
        return;
    {
        std::lock_guard lock(m_lock);
        if (m_switchedOn)
            return; // this process's own, put back at quit
    }
    auto& accessibilitySwitch = *m_dependencies.accessibilitySwitch;
    const auto enabled = accessibilitySwitch.isEnabled();
    if (!enabled)
        return; // no accessibility bus: the record waits for a start that has one
    if (*enabled && !accessibilitySwitch.setEnabled(false)) {
        qCWarning(Log::insertion(), "accessibility switch left on by an earlier run stays on");
        return;
    }
    defaults.remove(switchedOnKey);
    if (*enabled)
        qCInfo(Log::insertion(), "accessibility switch left on by an earlier run put back off");
}

void AccessibilityWaker::switchOn()
{
    auto& accessibilitySwitch = *m_dependencies.accessibilitySwitch;
    const auto enabled = accessibilitySwitch.isEnabled();
    if (!enabled) {
        // No accessibility bus to ask: a later wake tries again.
        std::lock_guard lock(m_lock);
        m_tried = false;
        return;
    }
    if (*enabled)
        return;
    // Written before the switch moves: a kill right after still leaves the record.
    m_dependencies.defaults->set(switchedOnKey, true);
    if (!accessibilitySwitch.setEnabled(true)) {
        m_dependencies.defaults->remove(switchedOnKey);
        qCWarning(Log::insertion(), "accessibility switch could not be turned on");
        std::lock_guard lock(m_lock);
        m_tried = false;
        return;
    }
    qCInfo(Log::insertion(), "accessibility switch turned on");
    std::lock_guard lock(m_lock);
    m_switchedOn = true;
    m_onAtMs = m_clock.monotonicMs();
}

QCoro::Task<> AccessibilityWaker::settled(std::optional<qint32> pid)
{
    Q_UNUSED(pid);
    std::optional<QFuture<void>> pending;
    {
        std::lock_guard lock(m_lock);
        pending = m_pending;
    }
    if (pending && !pending->isFinished()) {
        QFuture<void> switching = *pending;
        co_await switching;
    }
    qint64 remaining = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_switchedOn && m_onAtMs)
            remaining = *m_onAtMs + settleTime.count() - m_clock.monotonicMs();
    }
    if (remaining > 0)
        co_await m_clock.sleep(std::chrono::milliseconds(remaining));
}

void AccessibilityWaker::releaseAll()
{
    waitForPending();
    bool restore = false;
    {
        std::lock_guard lock(m_lock);
        restore = m_switchedOn;
        m_switchedOn = false;
        m_onAtMs.reset();
        m_tried = false;
        m_pending.reset();
    }
    if (restore && m_dependencies.accessibilitySwitch->setEnabled(false)) {
        m_dependencies.defaults->remove(switchedOnKey);
        qCInfo(Log::insertion(), "accessibility switch put back off");
    }
}

bool AccessibilityWaker::hasSwitchedOn() const
{
    std::lock_guard lock(m_lock);
    return m_switchedOn;
}

void AccessibilityWaker::setPinned(qint32 pid, bool pinned)
{
    std::lock_guard lock(m_lock);
    if (pinned)
        m_pinned.insert(pid);
    else
        m_pinned.remove(pid);
}

bool AccessibilityWaker::isPinned(qint32 pid) const
{
    std::lock_guard lock(m_lock);
    return m_pinned.contains(pid);
}

} // namespace lumavert
