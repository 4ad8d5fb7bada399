#pragma once

#include "base/CancelToken.h"
#include "base/Log.h"
#include "core/foundation/Deadline.h"
#include "platform/Clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace lumavert {

namespace first_within_internal {

template<class T> struct Race
{
    std::optional<std::optional<T>> first;
    int running = 2;
    std::coroutine_handle<> waiter;
    CancelToken operationToken;
    CancelToken timerToken;

    // The first answer wins and stops both racers; later answers are dropped.
    void offer(std::optional<T> value)
    {
        if (!first) {
            first.emplace(std::move(value));
            operationToken.cancel();
            timerToken.cancel();
        }
    }
    void ended()
    {
        if (--running == 0)
            if (auto waiting = std::exchange(waiter, {}))
                waiting.resume();
    }
};

// Suspends until both racers have returned.
template<class T> struct BothEnded
{
    explicit BothEnded(std::shared_ptr<Race<T>> race)
        : race(std::move(race))
    {
    }
    std::shared_ptr<Race<T>> race;
    bool await_ready() const noexcept { return race->running == 0; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
    void await_resume() const noexcept { }
};

template<class T, class Operation>
QCoro::Task<void> runOperation(std::shared_ptr<Race<T>> race, Operation operation)
{
    try {
        auto running = operation(race->operationToken);
        T value = co_await running;
        race->offer(std::optional<T>(std::move(value)));
    } catch (const std::exception& error) {
        qCWarning(Log::session()) << "raced step failed:" << error.what();
        race->offer(std::nullopt);
    } catch (...) {
        qCWarning(Log::session()) << "raced step failed";
        race->offer(std::nullopt);
    }
    race->ended();
}

template<class T>
QCoro::Task<void> runTimer(
    std::shared_ptr<Race<T>> race, Clock* clock, std::chrono::milliseconds limit)
{
    try {
        auto sleeping = clock->sleep(limit, race->timerToken);
        co_await sleeping;
    } catch (...) {
    }
    // Whether the time ran out or the sleep was stopped, it counts as no answer.
    race->offer(std::nullopt);
    race->ended();
}

} // namespace first_within_internal

// The answer of `operation` when it comes within `seconds`, else nothing. Unlike valueWithin the
// loser is stopped: when the time wins, the token handed to `operation` is cancelled; and the
// answer is given only after `operation` has returned. Cancelling `cancel` stops both at once.
// `operation` is a callable taking a CancelToken and returning QCoro::Task<T>; it starts at once.
// Await on the main thread; the operation must end there too.
template<class T, class Operation>
QCoro::Task<std::optional<T>> firstWithin(
    Clock& clock, double seconds, Operation operation, CancelToken cancel = {})
{
    using namespace first_within_internal;
    auto race = std::make_shared<Race<T>>();
    const int cancelId = cancel.onCancel([race] {
        race->operationToken.cancel();
        race->timerToken.cancel();
    });

    auto timing = runTimer<T>(race, &clock, deadline_internal::limitFromSeconds(seconds));
    auto running = runOperation<T>(race, std::move(operation));
    BothEnded<T> ended(race);
    co_await ended;
    cancel.removeCallback(cancelId);
    co_return race->first ? std::move(*race->first) : std::nullopt;
}

} // namespace lumavert
