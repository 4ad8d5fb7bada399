#include "core/foundation/CancelToken.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"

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
