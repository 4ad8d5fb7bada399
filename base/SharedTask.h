#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// One result that several parties await. A QCoro::Task may be awaited only once; a SharedTask
// runs its task once and hands every awaiter a copy of the value (or the exception). Copies share
// one state. Await and complete it on one thread.
template<class T> class SharedTask
{
public:
    // Runs `task` to its end (it has already started: QCoro tasks are eager).
    explicit SharedTask(QCoro::Task<T>&& task)
        : d(std::make_shared<State>())
    {
        drive(std::move(task), d);
    }

    // A result that is already there.
    static SharedTask ready(T value)
    {
        SharedTask shared;
        shared.d->value = std::move(value);
        shared.d->finished = true;
        return shared;
    }

    bool isReady() const { return d->finished; }
    // The value when it is there and the task did not throw.
    std::optional<T> peek() const { return d->finished ? d->value : std::nullopt; }

    // Awaitable any number of times, by any number of awaiters. The task itself is the awaiter,
    // so `co_await shared` makes no temporary (GCC 12 destroys some temporaries of a co_await
    // expression twice).
    bool await_ready() const noexcept { return d->finished; }
    void await_suspend(std::coroutine_handle<> handle) const { d->waiters.push_back(handle); }
    T await_resume() const
    {
        if (d->error)
            std::rethrow_exception(d->error);
        return *d->value;
    }

    // The same as a task of its own, for APIs that want one.
    QCoro::Task<T> get() const
    {
        const SharedTask self = *this;
        co_return co_await self;
    }

private:
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool finished = false;
        std::vector<std::coroutine_handle<>> waiters;

        void finish()
        {
            finished = true;
            // A resumed waiter may add new waiters to nothing: finished is set.
            auto waiting = std::exchange(waiters, {});
            for (auto handle : waiting)
                handle.resume();
        }
    };

    SharedTask()
        : d(std::make_shared<State>())
    {
    }

    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value = co_await task;
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finish();
    }

    std::shared_ptr<State> d;
};

} // namespace lumavert
