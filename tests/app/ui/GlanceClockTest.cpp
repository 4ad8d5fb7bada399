#include "app/ui/GlanceClock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumavert {
namespace {

// Pictures of one rate step together, so the process wakes once a step for all of them; a clock
// that stops, goes or changes its rate leaves the others stepping and frees what it alone used.
TEST(GlanceClockTest, ClocksOfOneIntervalStepInTheSameWakeUp)
{
    const int before = GlanceClock::beatsInUse();
    QObject context;
    GlanceClock first;
    first.setInterval(20);
    first.setRunning(true);
    int firstSteps = 0;
    // Set by each step of the first, cleared once the event loop turns again.
    bool sameTurn = false;
    QObject::connect(&first, &GlanceClock::triggered, &context, [&] {
        ++firstSteps;
        sameTurn = true;
        QMetaObject::invokeMethod(
            &context, [&] { sameTurn = false; }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(test::spinUntil([&] { return firstSteps > 0; }, 2000));
    // Half a step later, so two timers of their own would fire apart.
    test::spinUntil([] { return false; }, 10);

    auto second = std::make_unique<GlanceClock>();
    second->setInterval(20);
    second->setRunning(true);
    int secondSteps = 0;
    int apart = 0;
    QObject::connect(second.get(), &GlanceClock::triggered, &context, [&] {
        ++secondSteps;
        if (!sameTurn)
            ++apart;
    });
    EXPECT_EQ(GlanceClock::beatsInUse(), before + 1);
    ASSERT_TRUE(test::spinUntil([&] { return secondSteps >= 3; }, 2000));
    EXPECT_EQ(apart, 0) << "of " << secondSteps << " steps";

    GlanceClock other;
    other.setInterval(35);
    other.setRunning(true);
    EXPECT_EQ(GlanceClock::beatsInUse(), before + 2);
    other.setInterval(20);
    EXPECT_EQ(GlanceClock::beatsInUse(), before + 1) << "a new rate leaves the old one";
    other.setRunning(false);
    second.reset();
    EXPECT_EQ(GlanceClock::beatsInUse(), before + 1);

    const int stepsBeforeStop = firstSteps;
    first.setRunning(false);
    EXPECT_EQ(GlanceClock::beatsInUse(), before);
    test::spinUntil([] { return false; }, 60);
    EXPECT_EQ(firstSteps, stepsBeforeStop) << "a stopped clock stepped";
    first.setRunning(true);
    EXPECT_TRUE(test::spinUntil([&] { return firstSteps > stepsBeforeStop; }, 2000));
}

} // namespace
} // namespace lumavert
