#include "app/context/AccessibilityWaker.h"

#include "core/base/Log.h"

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
    if (pending)
        pending->waitForFinished();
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
    m_pending = QtConcurrent::run([this] { switchOn(); });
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
    if (!accessibilitySwitch.setEnabled(true)) {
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
    if (restore && m_dependencies.accessibilitySwitch->setEnabled(false))
        qCInfo(Log::insertion(), "accessibility switch put back off");
}

bool AccessibilityWaker::hasSwitchedOn() const
{
    std::lock_guard lock(m_lock);
    return m_switchedOn;
}

} // namespace lumavert
