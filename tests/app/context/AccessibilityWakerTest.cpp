#include "app/context/AccessibilityWaker.h"

#include "platform/fake/FakeAccessibilitySwitch.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

bool finished(QCoro::Task<>& task)
{
    return task.isReady();
}

TEST(AccessibilityWaker, TurnsTheSwitchOnOnceAndPutsItBackAsFound)
{
    struct Case
    {
        const char* what;
        std::optional<bool> found;
        std::vector<bool> sets;
    };
    const Case cases[] = {
        { "off: turned on, then back off", false, { true, false } },
        { "already on: left alone", true, {} },
        { "no accessibility bus: nothing", std::nullopt, {} },
    };
    for (const Case& item : cases) {
        auto accessibilitySwitch = std::make_shared<FakeAccessibilitySwitch>(item.found);
        FakeClock clock;
        AccessibilityWaker waker({ accessibilitySwitch, &clock });
        waker.wakeIfNeeded(QStringLiteral("google-chrome"), 100);
        waker.wakeIfNeeded(QStringLiteral("org.kde.kate"), 101);
        waker.releaseAll();
        EXPECT_EQ(accessibilitySwitch->sets(), item.sets) << item.what;
        EXPECT_FALSE(waker.hasSwitchedOn()) << item.what;
    }
}

TEST(AccessibilityWaker, NothingWithoutAnApplicationOrProcess)
{
    auto accessibilitySwitch = std::make_shared<FakeAccessibilitySwitch>(false);
    FakeClock clock;
    AccessibilityWaker waker({ accessibilitySwitch, &clock });
    waker.wakeIfNeeded(std::nullopt, 100);
    waker.wakeIfNeeded(QStringLiteral("code"), std::nullopt);
    waker.wakeIfNeeded(QString(), 100);
    auto settled = waker.settled(100);
    EXPECT_TRUE(finished(settled));
    waker.releaseAll();
    EXPECT_TRUE(accessibilitySwitch->sets().empty());
}

TEST(AccessibilityWaker, SettledWaitsForTheSwitchAndTheSettleTime)
{
    auto accessibilitySwitch = std::make_shared<FakeAccessibilitySwitch>(false);
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    accessibilitySwitch->beforeSet = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    };
    FakeClock clock;
    AccessibilityWaker waker({ accessibilitySwitch, &clock });
    waker.wakeIfNeeded(QStringLiteral("slack"), 200);
    // A second wake while the switch is being set starts nothing more.
    waker.wakeIfNeeded(QStringLiteral("slack"), 200);
    auto settled = waker.settled(200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished(settled));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(test::spinUntil([&] { return waker.hasSwitchedOn(); }));
    clock.advance(500ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished(settled));
    ASSERT_TRUE(test::spinUntil([&] { return clock.pendingSleepers() > 0; }));
    clock.advance(AccessibilityWaker::settleTime - 500ms);
    EXPECT_TRUE(test::spinUntil([&] { return finished(settled); }));
    waker.releaseAll();
    EXPECT_EQ(accessibilitySwitch->sets(), (std::vector<bool> { true, false }));
}

TEST(AccessibilityWaker, ARefusedSwitchIsTriedAgainLater)
{
    auto accessibilitySwitch = std::make_shared<FakeAccessibilitySwitch>(false);
    accessibilitySwitch->refuseSets = true;
    FakeClock clock;
    AccessibilityWaker waker({ accessibilitySwitch, &clock });
    waker.wakeIfNeeded(QStringLiteral("discord"), 300);
    auto first = waker.settled(300);
    ASSERT_TRUE(test::spinUntil([&] { return finished(first); }));
    accessibilitySwitch->refuseSets = false;
    waker.wakeIfNeeded(QStringLiteral("discord"), 300);
    ASSERT_TRUE(test::spinUntil([&] { return waker.hasSwitchedOn(); }));
    waker.releaseAll();
    EXPECT_EQ(accessibilitySwitch->sets(), (std::vector<bool> { true, true, false }));
}

} // namespace
} // namespace lumavert
