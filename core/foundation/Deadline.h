#pragma once

#include "base/CancelToken.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/ResumeOnce.h"
#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cmath>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace lumavert {

namespace deadline_internal {

// Resumes `handle` on `thread`: directly when already there, else through its event loop.
inline void resumeOn(QThread* thread, std::coroutine_handle<> handle)
{
    if (QThread::currentThread() == thread) {
        handle.resume();
        return;
    }
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread)) {
        postTo(dispatcher, [handle] { handle.resume(); });
        return;
    }
    handle.resume();
}

// Suspends the waiter until its ResumeOnce delivers; does not suspend at all when a value was
// already offered.
template<class T> class InstallAwaiter
{
public:
    explicit InstallAwaiter(std::shared_ptr<ResumeOnce<std::optional<T>>> box)
        : m_box(std::move(box))
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto state = m_state;
        state->thread = QThread::currentThread();
        state->handle = handle;
        m_box->install([state](std::optional<T> value) {
            std::unique_lock lock(state->mutex);
            state->value = std::move(value);
            state->delivered = true;
            if (!state->suspended)
                return;
            lock.unlock();
            resumeOn(state->thread, state->handle);
        });
        std::lock_guard lock(state->mutex);
        if (state->delivered)
            return false;
        state->suspended = true;
        return true;
    }

    std::optional<T> await_resume()
    {
        std::lock_guard lock(m_state->mutex);
        return std::move(m_state->value);
    }

private:
    struct State
    {
        std::mutex mutex;
        QThread* thread = nullptr;
        std::coroutine_handle<> handle;
        std::optional<T> value;
        bool delivered = false;
        bool suspended = false;
    };
    std::shared_ptr<ResumeOnce<std::optional<T>>> m_box;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template<class T, class Operation>
QCoro::Task<void> offerOperation(
    std::shared_ptr<ResumeOnce<std::optional<T>>> box, Operation operation)
{
    try {
        auto running = operation();
        T value = co_await running;
        box->resume(std::optional<T>(std::move(value)));
    } catch (const std::exception& error) {
        qCWarning(Log::session()) << "timed step failed:" << error.what();
        box->resume(std::nullopt);
    } catch (...) {
        qCWarning(Log::session()) << "timed step failed";
        box->resume(std::nullopt);
    }
}

template<class T>
QCoro::Task<void> offerNothingAfter(std::shared_ptr<ResumeOnce<std::optional<T>>> box, Clock* clock,
    std::chrono::milliseconds limit, CancelToken timer)
{
    try {
        auto sleeping = clock->sleep(limit, timer);
        co_await sleeping;
    } catch (...) {
    }
    box->resume(std::nullopt);
}

inline std::chrono::milliseconds limitFromSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

} // namespace deadline_internal

// The value of `operation` when it arrives within `seconds`, else nothing; nothing also when
// `cancel` is (or already was) cancelled. The operation is never cancelled: when the limit wins it
// runs to its end and its late value is dropped. `operation` is a callable returning
// QCoro::Task<T>; it is started at once. Await on a thread with an event loop.
template<class T, class Operation>
QCoro::Task<std::optional<T>> valueWithin(
    Clock& clock, double seconds, Operation operation, CancelToken cancel = {})
{
    using namespace deadline_internal;
    auto box = std::make_shared<ResumeOnce<std::optional<T>>>();
    const int cancelId = cancel.onCancel([box] { box->resume(std::nullopt); });

    // Racers hold the box; neither holds the waiter, which may be gone when they finish.
    offerOperation<T>(box, std::move(operation));
    CancelToken timer;
    offerNothingAfter<T>(box, &clock, limitFromSeconds(seconds), timer);

    // Awaited as a named object: GCC 12 destroys some temporaries of a co_await expression twice.
    InstallAwaiter<T> installing(box);
    std::optional<T> value = co_await installing;
    cancel.removeCallback(cancelId);
    // The timer's offer would be dropped anyway; stopping it frees its sleep.
    timer.cancel();
    co_return value;
}

} // namespace lumavert
