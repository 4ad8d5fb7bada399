#include "platform/linux/PulseEventLoop.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using std::chrono::milliseconds;

// The paced loop sleeps out what is left of its pace, except while a batch is still being
// read, someone waits on the server's answer or the loop has work ready; the poll that follows
// keeps what is left of its own timeout.
TEST(PulsePacingTest, SleepsOutThePaceUnlessWorkWaits)
{
    struct Case
    {
        const char* what;
        bool ready;
        milliseconds sinceWake;
        int timeoutMs;
        bool asked;
        milliseconds sleep;
    };
    const milliseconds pace(100);
    const Case cases[] = {
        { "just woken, nothing due", false, milliseconds(0), -1, false, milliseconds(100) },
        { "part of the pace gone", false, milliseconds(30), -1, false, milliseconds(70) },
        { "a timer due sooner waits for the pace", false, milliseconds(30), 5, false,
            milliseconds(70) },
        { "the pace is over", false, milliseconds(100), -1, false, milliseconds(0) },
        { "long past the pace", false, milliseconds(900), 50, false, milliseconds(0) },
        { "a batch still coming in", true, milliseconds(0), -1, false, milliseconds(0) },
        { "a caller waits or asked", false, milliseconds(0), -1, true, milliseconds(0) },
        { "work is ready", false, milliseconds(0), 0, false, milliseconds(0) },
        { "the clock went back", false, milliseconds(-20), -1, false, milliseconds(100) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            PulsePacing::sleepBeforePoll(c.ready, c.sinceWake, pace, c.timeoutMs, c.asked), c.sleep)
            << c.what;

    struct Left
    {
        int timeoutMs;
        milliseconds slept;
        int left;
    };
    const Left lefts[] = {
        { -1, milliseconds(70), -1 },
        { 200, milliseconds(70), 130 },
        { 5, milliseconds(70), 0 },
        { 0, milliseconds(0), 0 },
    };
    for (const Left& l : lefts)
        EXPECT_EQ(PulsePacing::timeoutAfterSleep(l.timeoutMs, l.slept), l.left)
            << l.timeoutMs << " after " << l.slept.count();
}

} // namespace
} // namespace lumavert
