#include "base/CancelToken.h"
#include "base/HandOver.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace lumavert;

TEST(FakeClock, SleepersResumeInDeadlineOrderAndCancelEndsASleep)
{
    FakeClock clock;
    std::vector<int> order;
    auto sleeper = [&](int ms, int tag, CancelToken token) -> QCoro::Task<void> {
        const bool elapsed = co_await clock.sleep(std::chrono::milliseconds(ms), token);
        order.push_back(elapsed ? tag : -tag);
    };
    CancelToken cancelled;
    auto a = sleeper(300, 3, {});
    auto b = sleeper(100, 1, {});
    auto c = sleeper(200, 2, cancelled);
    EXPECT_EQ(clock.pendingSleepers(), 3);
    clock.advance(std::chrono::milliseconds(150));
    EXPECT_EQ(order, std::vector<int>({ 1 }));
    cancelled.cancel();
    QCoreApplication::processEvents();
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(order, std::vector<int>({ 1, -2, 3 }));
    EXPECT_EQ(clock.monotonicMs(), 1150);
}

// A coroutine that sleeps on a worker's event loop must go on there, not on the thread that
// advances the clock, and still before advance() returns.
TEST(FakeClock, ASleeperOnAnotherThreadResumesThereWithinAdvance)
{
    FakeClock clock;
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    std::optional<QCoro::Task<void>> task;
    std::optional<bool> elapsed;
    QThread* resumedOn = nullptr;
    auto sleeper = [&]() -> QCoro::Task<void> {
        elapsed = co_await clock.sleep(std::chrono::milliseconds(100));
        resumedOn = QThread::currentThread();
    };
    runOnAndWait(&context, [&] { task.emplace(sleeper()); });
    ASSERT_EQ(clock.pendingSleepers(), 1);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(elapsed, std::optional<bool>(true));
    EXPECT_EQ(resumedOn, &worker);
    runOnAndWait(&context, [&] { task.reset(); });
    worker.quit();
    worker.wait();
}

TEST(NotificationCenter, ObserverWithContextGoesAwayWithIt)
{
    int seen = 0;
    auto* context = new QObject;
    NotificationCenter::defaultCenter().observe(
        QStringLiteral("test.note"), [&](const QVariant& o) { seen += o.toInt(); }, context);
    NotificationCenter::defaultCenter().post(QStringLiteral("test.note"), 2);
    delete context;
    NotificationCenter::defaultCenter().post(QStringLiteral("test.note"), 5);
    EXPECT_EQ(seen, 2);
}

// An observer bound to a context never runs once the context has gone: not when an earlier
// observer of the same post destroys it, and not when another thread posts while the context's
// own thread tears it down (the observer would run on a half-destroyed object).
TEST(NotificationCenter, ObserverNeverRunsAfterItsContextWent)
{
    auto& center = NotificationCenter::defaultCenter();
    const QString note = QStringLiteral("test.note.context");
    auto* late = new QObject;
    int lateSeen = 0;
    auto* first = new QObject;
    center.observe(
        note, [&](const QVariant&) { delete std::exchange(late, nullptr); }, first);
    center.observe(
        note, [&](const QVariant&) { ++lateSeen; }, late);
    center.post(note);
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(lateSeen, 0);
    delete first;

    // From another thread: the call is queued to the context's thread, and dies with it.
    auto* context = new QObject;
    std::vector<bool> ranOnContextThread;
    center.observe(
        note,
        [&](const QVariant&) {
            ranOnContextThread.push_back(QThread::currentThread() == context->thread());
        },
        context);
    const auto postFromAnotherThread = [&] {
        std::unique_ptr<QThread> poster(QThread::create([&] { center.post(note); }));
        poster->start();
        poster->wait();
    };
    postFromAnotherThread();
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOnContextThread, std::vector<bool>({ true }));
    postFromAnotherThread();
    delete context;
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOnContextThread, std::vector<bool>({ true }));
}

#include "core/foundation/SerialQueue.h"

#include <QThread>

TEST(SerialQueue, RunsInOrderOffTheCallingThread)
{
    SerialQueue queue(QStringLiteral("ai.lumavert.test.queue"));
    std::vector<int> order;
    QThread* caller = QThread::currentThread();
    std::atomic<bool> offThread { true };
    for (int i = 0; i < 50; ++i)
        queue.async([&, i] {
            order.push_back(i);
            if (QThread::currentThread() == caller)
                offThread = false;
        });
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
    EXPECT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(offThread);
}

// What was queued before a sync is done when it returns, in an order the thread sanitizer sees
// too: the plain int is read unguarded after the sync, as a destructor reads its members.
TEST(SerialQueue, WorkQueuedBeforeASyncIsDoneWhenItReturns)
{
    SerialQueue queue(QStringLiteral("ai.lumavert.test.queue"));
    int written = 0;
    queue.async([&] { written = 1; });
    queue.sync([] {});
    EXPECT_EQ(written, 1);
}

TEST(CancelToken, CallbackRunsOnceAndNotAfterRemoval)
{
    CancelToken token;
    int fired = 0, removedFired = 0;
    token.onCancel([&] { ++fired; });
    const int id = token.onCancel([&] { ++removedFired; });
    token.removeCallback(id);
    token.cancel();
    token.cancel();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(removedFired, 0);
    int late = 0;
    token.onCancel([&] { ++late; }); // already cancelled: runs at once
    EXPECT_EQ(late, 1);
}

TEST(SystemClock, SleepEndsEarlyWhenCancelled)
{
    CancelToken token;
    std::optional<bool> result;
    // A named lambda: a coroutine's captures live in the closure, which must outlive it.
    auto sleeper = [&]() -> QCoro::Task<void> {
        result = co_await Clock::system().sleep(std::chrono::hours(1), token);
    };
    auto task = sleeper();
    token.cancel();
    QDeadlineTimer deadline(5000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}
