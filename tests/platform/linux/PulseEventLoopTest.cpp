#include "platform/linux/PulseEventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// A paced loop's wake-up takes in what the server sent, one packet a turn; work left for "once
// it is all in" runs once, after the last of them and before the loop sleeps, and not at all
// when forgotten first. Here each byte on a pipe is a packet.
TEST(PulseEventLoopTest, APacedLoopRunsSettledWorkOnceWhatArrivedIsIn)
{
    struct Case
    {
        const char* what;
        int packets;
        bool forgetSecond;
        int secondRuns;
    };
    const Case cases[] = {
        { "one packet", 1, false, 1 },
        { "a wake-up of many packets", 12, false, 1 },
        { "the second forgotten by the last packet", 5, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pace no test outlasts: the loop turns only when the test hands it something.
        auto loop = PulseEventLoop::paced("test.paced", std::chrono::minutes(10));
        ASSERT_TRUE(loop);
        int ends[2] = { -1, -1 };
        ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
        struct State
        {
            PulseEventLoop* loop;
            const Case* c;
            int read = 0;
            std::vector<int> firstSaw;
            int secondRuns = 0;
            int firstKey = 0;
            int secondKey = 0;
        } state { loop.get(), &c, 0, {}, 0, 0, 0 };
        const auto packet
            = [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data) {
                  auto* state = static_cast<State*>(data);
                  char byte = 0;
                  if (::read(fd, &byte, 1) != 1)
                      return;
                  ++state->read;
                  state->loop->whenSettled(&state->firstKey, [state] {
                      state->firstSaw.push_back(state->read);
                      state->loop->signal();
                  });
                  if (state->read == 1)
                      state->loop->whenSettled(&state->secondKey, [state] { ++state->secondRuns; });
                  if (state->c->forgetSecond && state->read == state->c->packets)
                      state->loop->forgetSettled(&state->secondKey);
              };
        loop->lock();
        pa_mainloop_api* api = loop->api();
        pa_io_event* event = api->io_new(api, ends[0], PA_IO_EVENT_INPUT, packet, &state);
        const std::string bytes(size_t(c.packets), 'p');
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        while (state.firstSaw.empty())
            loop->wait();
        EXPECT_EQ(state.firstSaw, std::vector<int> { c.packets });
        EXPECT_EQ(state.secondRuns, c.secondRuns);
        api->io_free(event);
        loop->unlock();
        loop.reset();
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

} // namespace
} // namespace lumavert
