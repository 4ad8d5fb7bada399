#pragma once

#include <QTimer>

#include <coroutine>
#include <deque>

namespace lumavert {

// A lock for coroutines of one thread that a holder keeps across its own awaits: the others
// queue in order of arrival. Each `co_await acquire()` is paired with one `release()`. A waiter
// is resumed from the event loop, never inside the releaser's call.
class AsyncLock
{
public:
    class Acquire
    {
    public:
        explicit Acquire(AsyncLock& lock)
            : m_lock(&lock)
        {
        }
        bool await_ready() const noexcept
        {
            if (m_lock->m_held)
                return false;
            m_lock->m_held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            m_lock->m_waiters.push_back(waiting);
        }
        void await_resume() const noexcept { }

    private:
        AsyncLock* m_lock;
    };

    Acquire acquire() { return Acquire(*this); }

    void release()
    {
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // Handed straight to the next waiter: the lock stays held.
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace lumavert
