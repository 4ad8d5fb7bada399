#pragma once

#include "base/CancelToken.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

namespace lumavert {

// Wall time, monotonic time and cancellable sleeps. Every deadline and sleep in the system goes
// through a Clock so that tests can run on a fake one.
class Clock
{
public:
    virtual ~Clock() = default;

    // Current wall time, UTC.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never goes back.
    virtual qint64 monotonicMs() const = 0;
    // Completes with true after `duration`, or with false as soon as `token` is cancelled.
    // Must be awaited on a thread with an event loop.
    virtual QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancelToken token = {}) = 0;

    // The process's real clock.
    static Clock& system();
};

namespace clock_internal {

// A one-shot wake-up that a sleeping coroutine awaits. Whoever fires it resumes the coroutine
// directly, so it must fire on the sleeper's own thread. Copies share one state, since a
// coroutine's promise may copy what it awaits.
class SleepWake
{
public:
    bool await_ready() const noexcept { return m_state->fired; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->handle = handle; }
    bool await_resume() const noexcept { return m_state->result; }

    void fire(bool result) const
    {
        if (m_state->fired)
            return;
        m_state->fired = true;
        m_state->result = result;
        if (auto handle = std::exchange(m_state->handle, {}))
            handle.resume();
    }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        bool fired = false;
        bool result = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace clock_internal
} // namespace lumavert
