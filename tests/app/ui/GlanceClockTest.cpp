#include "app/ui/GlanceClock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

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

// The meeting's meter leads its beat wherever it joined, so the levels it reads are drawn in the
// same step; a step that stops or deletes a clock of the beat steps it no more.
TEST(GlanceClockTest, ALeadingClockStepsFirstAndAStoppedOneNotAtAll)
{
    const int before = GlanceClock::beatsInUse();
    std::vector<QString> order;
    const auto clock = [&](const QString& name, bool leading) {
        auto made = std::make_unique<GlanceClock>();
        made->setInterval(70);
        made->setLeading(leading);
        made->setRunning(true);
        QObject::connect(
            made.get(), &GlanceClock::triggered, [&order, name] { order.push_back(name); });
        return made;
    };
    auto island = clock(QStringLiteral("island"), false);
    auto card = clock(QStringLiteral("card"), false);
    auto meter = clock(QStringLiteral("meter"), true);
    auto notepad = clock(QStringLiteral("notepad"), false);
    EXPECT_EQ(GlanceClock::beatsInUse(), before + 1);
    ASSERT_TRUE(GlanceClock::stepBeat(70));
    EXPECT_EQ(order, (std::vector<QString> { "meter", "island", "card", "notepad" }));

    // The island's step stops the card and deletes the notepad: neither steps in that beat.
    QObject::connect(island.get(), &GlanceClock::triggered, [&] {
        card->setRunning(false);
        notepad.reset();
    });
    order.clear();
    ASSERT_TRUE(GlanceClock::stepBeat(70));
    EXPECT_EQ(order, (std::vector<QString> { "meter", "island" }));

    // A clock that stops its beat's last others mid-step leaves no beat behind.
    QObject::connect(meter.get(), &GlanceClock::triggered, [&] { island->setRunning(false); });
    order.clear();
    ASSERT_TRUE(GlanceClock::stepBeat(70));
    EXPECT_EQ(order, (std::vector<QString> { "meter" }));
    meter->setRunning(false);
    EXPECT_EQ(GlanceClock::beatsInUse(), before);
    EXPECT_FALSE(GlanceClock::stepBeat(70));
}

} // namespace
} // namespace lumavert
