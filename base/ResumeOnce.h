#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace lumavert {

// Hands the first of several racing values to one waiter, exactly once, whether the value comes
// before or after the waiter installs its continuation. Any thread may offer; the continuation is
// always called outside the lock.
template<class T> class ResumeOnce
{
public:
    using Continuation = std::function<void(T)>;

    void install(Continuation continuation)
    {
        std::unique_lock lock(m_lock);
        if (m_hasEarly && !m_done) {
            m_done = true;
            T value = std::move(*m_early);
            m_early.reset();
            lock.unlock();
            continuation(std::move(value));
            return;
        }
        m_continuation = std::move(continuation);
    }

    void resume(T value)
    {
        std::unique_lock lock(m_lock);
        if (m_done)
            return;
        if (!m_continuation) {
            // Only the first early value counts.
            if (!m_hasEarly) {
                m_early = std::move(value);
                m_hasEarly = true;
            }
            return;
        }
        Continuation continuation = std::exchange(m_continuation, nullptr);
        m_done = true;
        lock.unlock();
        continuation(std::move(value));
    }

    bool isDone() const
    {
        std::lock_guard lock(m_lock);
        return m_done;
    }

private:
    mutable std::mutex m_lock;
    Continuation m_continuation;
    std::optional<T> m_early;
    bool m_hasEarly = false;
    bool m_done = false;
};

} // namespace lumavert
