#include "core/foundation/FlowTrace.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

constexpr quint64 ms(double value)
{
    return quint64(value * 1'000'000.0);
}

QStringList names(const QList<FlowTrace::Mark>& marks)
{
    QStringList out;
    for (const auto& mark : marks)
        out.append(mark.name);
    return out;
}

TEST(FlowTrace, KeyDownBelongsToASessionBegunWithinTwoSeconds)
{
    struct Case
    {
        quint64 keyDown;
        quint64 begin;
        bool claimed;
    };
    const Case cases[] = {
        { ms(1000), ms(2500), true },
        { ms(1000), ms(1000) + 1'999'999'999, true },
        { ms(1000), ms(1000) + 2'000'000'000, false },
        { ms(1000), ms(3500), false },
        // A key-down after the begin is someone else's.
        { ms(3000), ms(2000), false },
    };
    for (const Case& c : cases) {
        FlowTrace trace;
        trace.notePendingKeyDown(c.keyDown);
        const QUuid session = QUuid::createUuid();
        trace.begin(session, c.begin);
        EXPECT_EQ(trace.session(), session);
        const auto marks = trace.relativeMarks();
        if (c.claimed) {
            EXPECT_EQ(names(marks), (QStringList { "tapKeyDown", "begin" }));
            EXPECT_EQ(trace.keyDown(), c.keyDown);
        } else {
            EXPECT_EQ(names(marks), QStringList { "begin" });
            EXPECT_EQ(trace.keyDown(), std::nullopt);
        }
    }
}

TEST(FlowTrace, PendingKeyDownIsUsedOnce)
{
    FlowTrace trace;
    trace.notePendingKeyDown(ms(0));
    trace.begin(QUuid::createUuid(), ms(100));
    trace.begin(QUuid::createUuid(), ms(200));
    EXPECT_EQ(names(trace.relativeMarks()), QStringList { "begin" });
    EXPECT_EQ(trace.keyDown(), std::nullopt);
}

TEST(FlowTrace, MarksGoOnlyToTheCurrentSession)
{
    FlowTrace trace;
    trace.mark("early", ms(1));
    EXPECT_TRUE(trace.relativeMarks().isEmpty());

    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    trace.begin(first, ms(10));
    trace.markSession("contextRead", first, ms(20));
    trace.begin(second, ms(30));
    trace.markSession("late", first, ms(40));
    trace.markSession("none", std::nullopt, ms(41));
    trace.mark("tapKeyUp", ms(50));
    trace.markSession("micStarted", second, ms(60));
    EXPECT_EQ(names(trace.relativeMarks()), (QStringList { "begin", "tapKeyUp", "micStarted" }));
}

TEST(FlowTrace, ReferenceIsTheReleaseBeforeFinalizing)
{
    struct Case
    {
        std::vector<std::pair<QString, double>> marks;
        QString expected;
    };
    const Case cases[] = {
        { {}, "" },
        // Key up 1.2 s after key down, finalizing 35 ms after the key up.
        { { { "tapKeyUp", 1200 }, { "finalizing", 1235 } },
            "tapKeyDown -1200ms \u00B7 begin -1185ms \u00B7 tapKeyUp +0ms \u00B7 finalizing "
            "+35ms" },
        { { { "tapKeyUp", 100 }, { "finalizing", 200 }, { "tapKeyUp", 300 } },
            "tapKeyDown -100ms \u00B7 begin -85ms \u00B7 tapKeyUp +0ms \u00B7 finalizing +100ms "
            "\u00B7 tapKeyUp +200ms" },
        { { { "finalizing", 50 }, { "tapKeyUp", 300 } },
            "tapKeyDown -300ms \u00B7 begin -285ms \u00B7 finalizing -250ms \u00B7 tapKeyUp +0ms" },
        { { { "tapKeyUp", 100 }, { "tapKeyUp", 150 }, { "pillAtRest", 400 } },
            "tapKeyDown -150ms \u00B7 begin -135ms \u00B7 tapKeyUp -50ms \u00B7 tapKeyUp +0ms "
            "\u00B7 pillAtRest +250ms" },
    };
    for (const Case& c : cases) {
        FlowTrace trace;
        if (!c.marks.empty()) {
            trace.notePendingKeyDown(ms(1000));
            trace.begin(QUuid::createUuid(), ms(1015));
            for (const auto& [name, at] : c.marks)
                trace.mark(name, ms(1000 + at));
        }
        EXPECT_EQ(trace.summaryText(), c.expected);
    }
}

TEST(FlowTrace, WithoutAReleaseTheFirstMarkIsTheReference)
{
    FlowTrace trace;
    trace.begin(QUuid::createUuid(), ms(500));
    trace.mark("micStarted", ms(520));
    const auto marks = trace.relativeMarks();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0], (FlowTrace::Mark { "begin", 0.0 }));
    EXPECT_NEAR(marks[1].seconds, 0.020, 1e-12);
    EXPECT_EQ(trace.summaryText(), "begin +0ms \u00B7 micStarted +20ms");
}

TEST(FlowTrace, MillisecondsRoundHalfAwayFromZero)
{
    FlowTrace trace;
    const quint64 up = 10'000'000'000ull;
    trace.begin(QUuid::createUuid(), up - 500'000);
    trace.mark("tapKeyUp", up);
    trace.mark("a", up + 400'000);
    trace.mark("b", up + 500'000);
    trace.mark("c", up + 1'499'999);
    EXPECT_EQ(trace.summaryText(),
        "begin -1ms \u00B7 tapKeyUp +0ms \u00B7 a +0ms \u00B7 b +1ms \u00B7 c +1ms");
}

TEST(FlowTrace, SummarizeOnlyForTheCurrentSessionAndKeepsTheMarks)
{
    FlowTrace trace;
    const QUuid session = QUuid::createUuid();
    trace.begin(session, ms(0));
    trace.summarize(QUuid::createUuid());
    EXPECT_EQ(trace.lastSummaryText(), "");

    trace.summarize(session);
    EXPECT_EQ(trace.lastSummaryText(), "begin +0ms");
    trace.mark("tapKeyUp", ms(7));
    trace.summarize();
    EXPECT_EQ(trace.lastSummaryText(), "begin -7ms \u00B7 tapKeyUp +0ms");
}

TEST(FlowTrace, SharedTraceIsOneInstance)
{
    EXPECT_EQ(&FlowTrace::shared(), &FlowTrace::shared());
    const quint64 a = FlowTrace::uptimeNanoseconds();
    const quint64 b = FlowTrace::uptimeNanoseconds();
    EXPECT_LE(a, b);
}

} // namespace
} // namespace lumavert
