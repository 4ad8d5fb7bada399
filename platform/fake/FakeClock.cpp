#include "platform/fake/FakeClock.h"

#include "base/HandOver.h"

#include <algorithm>

namespace lumavert {

struct FakeClock::Sleeper
{
    qint64 deadlineMs = 0;
    qint64 seq = 0;
    clock_internal::SleepWake wake;
    // Cancellation may come from any thread; the wake-up is queued to the sleeper's thread.
    QObject context;
};

FakeClock::FakeClock(QDateTime start)
    : m_wallStart(start.toUTC())
{
}

FakeClock::~FakeClock() = default;

QDateTime FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_wallStart.addMSecs(m_monotonicMs);
}

qint64 FakeClock::monotonicMs() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonicMs;
}

QCoro::Task<bool> FakeClock::sleep(std::chrono::milliseconds duration, CancelToken token)
{
    if (token.isCancelled())
        co_return false;
    auto sleeper = std::make_shared<Sleeper>();
    {
        std::lock_guard lock(m_mutex);
        sleeper->deadlineMs = m_monotonicMs + std::max<qint64>(0, duration.count());
        sleeper->seq = m_nextSeq++;
        m_sleepers.push_back(sleeper);
    }
    const int callbackId = token.onCancel([this, sleeper] {
        {
            std::lock_guard lock(m_mutex);
            std::erase(m_sleepers, sleeper);
        }
        postTo(&sleeper->context, [sleeper] { sleeper->wake.fire(false); });
    });
    const bool elapsed = co_await sleeper->wake;
    token.removeCallback(callbackId);
    co_return elapsed;
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    qint64 target;
    {
        std::lock_guard lock(m_mutex);
        target = m_monotonicMs + std::max<qint64>(0, by.count());
    }
    fireDueUpTo(target);
}

bool FakeClock::advanceToNextSleeper()
{
    qint64 target;
    {
        std::lock_guard lock(m_mutex);
        if (m_sleepers.empty())
            return false;
        target = std::min_element(m_sleepers.begin(), m_sleepers.end(),
            [](auto& a, auto& b) { return a->deadlineMs < b->deadlineMs; })
                     ->get()
                     ->deadlineMs;
    }
    fireDueUpTo(target);
    return true;
}

void FakeClock::fireDueUpTo(qint64 targetMs)
{
    for (;;) {
        std::shared_ptr<Sleeper> due;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::min_element(m_sleepers.begin(), m_sleepers.end(), [](auto& a, auto& b) {
                return a->deadlineMs != b->deadlineMs ? a->deadlineMs < b->deadlineMs
                                                      : a->seq < b->seq;
            });
            if (it == m_sleepers.end() || (*it)->deadlineMs > targetMs) {
                m_monotonicMs = std::max(m_monotonicMs, targetMs);
                return;
            }
            due = *it;
            m_sleepers.erase(it);
            m_monotonicMs = std::max(m_monotonicMs, due->deadlineMs);
        }
        // Resumes the sleeping coroutine on its own thread before going on; it may start new
        // sleeps.
        runOnAndWait(&due->context, [due] { due->wake.fire(true); });
    }
}

void FakeClock::setWallTime(const QDateTime& wall)
{
    std::lock_guard lock(m_mutex);
    m_wallStart = wall.toUTC().addMSecs(-m_monotonicMs);
}

int FakeClock::pendingSleepers() const
{
    std::lock_guard lock(m_mutex);
    return int(m_sleepers.size());
}

} // namespace lumavert
