#include "core/foundation/Deadline.h"
#include "base/ResumeOnce.h"
#include "base/SharedTask.h"
#include "platform/fake/FakeClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

// Runs a task (already started) and keeps what it returns, so a test can look while it waits.
template<class T> struct Watched
{
    std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
    bool finished() const { return result->has_value(); }
    const T& value() const { return **result; }
};

template<class T>
QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into)
{
    *into = co_await task;
}

template<class T> Watched<T> watch(QCoro::Task<T>&& task)
{
    Watched<T> watched;
    keep(std::move(task), watched.result);
    return watched;
}

// An operation that answers `value` after `delay` on the fake clock and counts its ends.
QCoro::Task<int> delayedValue(
    FakeClock& clock, std::chrono::milliseconds delay, int value, std::shared_ptr<int> ends)
{
    auto sleeping = clock.sleep(delay);
    co_await sleeping;
    ++*ends;
    co_return value;
}

// The coroutine takes its values as parameters, which live in its frame: a capturing coroutine
// lambda would read its closure after the closure is gone.
auto delayed(
    FakeClock& clock, std::chrono::milliseconds delay, int value, std::shared_ptr<int> ends)
{
    return [&clock, delay, value, ends] { return delayedValue(clock, delay, value, ends); };
}

} // namespace

TEST(ResumeOnce, ResumesOnceWithTheFirstValueWhicheverSideComesFirst)
{
    struct Case
    {
        const char* name;
        std::vector<int> before; // offered before install
        std::vector<int> after; // offered after install
        int expected;
    };
    const Case cases[] = {
        { "two early values", { 1, 2 }, {}, 1 },
        { "early then late", { 7 }, { 8 }, 7 },
        { "late only", {}, { 3, 4 }, 3 },
    };
    for (const auto& c : cases) {
        ResumeOnce<int> box;
        std::vector<int> got;
        for (int v : c.before)
            box.resume(v);
        box.install([&got](int v) { got.push_back(v); });
        for (int v : c.after)
            box.resume(v);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got.front(), c.expected) << c.name;
        EXPECT_TRUE(box.isDone()) << c.name;
    }
}

TEST(ResumeOnce, RacingThreadsResumeExactlyOnce)
{
    for (int round = 0; round < 50; ++round) {
        ResumeOnce<int> box;
        std::atomic<int> calls { 0 };
        std::vector<std::thread> racers;
        for (int t = 0; t < 4; ++t)
            racers.emplace_back([&box, t] { box.resume(t); });
        box.install([&calls](int) { ++calls; });
        for (auto& racer : racers)
            racer.join();
        EXPECT_EQ(calls.load(), 1);
    }
}

TEST(ValueWithin, OperationWithinTheLimitGivesItsValue)
{
    FakeClock clock;
    auto ends = std::make_shared<int>(0);
    auto waited = watch(valueWithin<int>(clock, 2.5, delayed(clock, 1000ms, 42, ends)));
    EXPECT_FALSE(waited.finished());
    clock.advance(999ms);
    EXPECT_FALSE(waited.finished());
    clock.advance(1ms);
    ASSERT_TRUE(waited.finished());
    EXPECT_EQ(waited.value(), 42);
}

TEST(ValueWithin, LateOperationGivesNothingButStillRunsToItsEnd)
{
    FakeClock clock;
    auto ends = std::make_shared<int>(0);
    auto waited = watch(valueWithin<int>(clock, 0.3, delayed(clock, 1000ms, 42, ends)));
    clock.advance(300ms);
    ASSERT_TRUE(waited.finished());
    EXPECT_FALSE(waited.value().has_value());
    EXPECT_EQ(*ends, 0);
    clock.advance(700ms);
    EXPECT_EQ(*ends, 1);
}

TEST(ValueWithin, ImmediateOperationAndZeroLimit)
{
    FakeClock clock;
    auto now = []() -> QCoro::Task<QString> { co_return QStringLiteral("ready"); };
    auto instant = watch(valueWithin<QString>(clock, 5, now));
    ASSERT_TRUE(instant.finished());
    EXPECT_EQ(instant.value(), QStringLiteral("ready"));

    // A zero limit still lets an operation that is already done win: it offers first.
    auto zero = watch(valueWithin<QString>(clock, 0, now));
    clock.advance(0ms);
    ASSERT_TRUE(zero.finished());
    EXPECT_EQ(zero.value(), QStringLiteral("ready"));
}

TEST(ValueWithin, CancellationEndsTheWaitWithNothing)
{
    FakeClock clock;
    auto ends = std::make_shared<int>(0);

    CancelToken already;
    already.cancel();
    auto early = watch(valueWithin<int>(clock, 10, delayed(clock, 100ms, 1, ends), already));
    ASSERT_TRUE(early.finished());
    EXPECT_FALSE(early.value().has_value());

    CancelToken later;
    auto waiting = watch(valueWithin<int>(clock, 10, delayed(clock, 100ms, 2, ends), later));
    clock.advance(50ms);
    EXPECT_FALSE(waiting.finished());
    later.cancel();
    ASSERT_TRUE(waiting.finished());
    EXPECT_FALSE(waiting.value().has_value());

    // Both operations still ran to their ends.
    clock.advance(100ms);
    EXPECT_EQ(*ends, 2);
}

TEST(ValueWithin, CancelFromAnotherThreadResumesOnTheWaitersThread)
{
    FakeClock clock;
    auto ends = std::make_shared<int>(0);
    CancelToken cancel;
    auto waiting = watch(valueWithin<int>(clock, 10, delayed(clock, 100ms, 2, ends), cancel));
    std::thread([cancel] { cancel.cancel(); }).join();
    EXPECT_FALSE(waiting.finished());
    QCoreApplication::processEvents();
    ASSERT_TRUE(waiting.finished());
    EXPECT_FALSE(waiting.value().has_value());
    // The operation still runs to its end.
    clock.advance(100ms);
    EXPECT_EQ(*ends, 1);
}

TEST(ValueWithin, ThrowingOperationGivesNothing)
{
    FakeClock clock;
    auto failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("boom");
        co_return 0;
    };
    auto waited = watch(valueWithin<int>(clock, 1, failing));
    ASSERT_TRUE(waited.finished());
    EXPECT_FALSE(waited.value().has_value());
}

TEST(SharedTask, EveryAwaiterGetsTheOneResult)
{
    FakeClock clock;
    auto runs = std::make_shared<int>(0);
    SharedTask<int> shared(delayed(clock, 100ms, 9, runs)());
    auto first = watch(shared.get());
    auto second = watch(shared.get());
    EXPECT_FALSE(shared.isReady());
    EXPECT_FALSE(first.finished());
    clock.advance(100ms);
    ASSERT_TRUE(first.finished());
    ASSERT_TRUE(second.finished());
    EXPECT_EQ(first.value(), 9);
    EXPECT_EQ(second.value(), 9);
    auto late = watch(shared.get());
    ASSERT_TRUE(late.finished());
    EXPECT_EQ(late.value(), 9);
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(shared.peek(), 9);
    EXPECT_EQ(SharedTask<int>::ready(3).peek(), 3);
}

TEST(SharedTask, ExceptionReachesEveryAwaiter)
{
    auto failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("boom");
        co_return 0;
    };
    SharedTask<int> shared(failing());
    int caught = 0;
    auto probe = [](SharedTask<int> task, int* caught) -> QCoro::Task<int> {
        try {
            co_return co_await task;
        } catch (const std::runtime_error&) {
            ++*caught;
        }
        co_return -1;
    };
    watch(probe(shared, &caught));
    watch(probe(shared, &caught));
    EXPECT_EQ(caught, 2);
    EXPECT_FALSE(shared.peek().has_value());
}
