#include "platform/linux/PulseEventLoop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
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

// What the calling thread has written since it started, in system calls.
long long writesOfThisThread()
{
    std::ifstream io("/proc/thread-self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value)
        if (field == "syscw:")
            return value;
    return -1;
}

// libpulse's socket channel, as it takes a packet in: the readiness turns its input off, the
// read turns it on again and a deferred event sends what the packet asked. None of that may cost
// the paced loop's thread a write of its own (libpulse's plain loop wrote its wake-up pipe twice
// a packet, more than the packet's own read).
TEST(PulseEventLoopTest, APacedLoopTakesPacketsInWithoutWritingToWakeItself)
{
    auto loop = PulseEventLoop::paced("test.paced", std::chrono::minutes(10));
    ASSERT_TRUE(loop);
    int ends[2] = { -1, -1 };
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    struct State
    {
        PulseEventLoop* loop;
        pa_mainloop_api* api;
        pa_defer_event* send = nullptr;
        int read = 0;
        int sent = 0;
        long long writesAtFirst = -1;
        long long writesAtEnd = -1;
    } state { loop.get(), loop->api() };
    constexpr int packets = 12;
    const auto packet
        = [](pa_mainloop_api* api, pa_io_event* event, int fd, pa_io_event_flags_t, void* data) {
              auto* state = static_cast<State*>(data);
              if (state->writesAtFirst < 0)
                  state->writesAtFirst = writesOfThisThread();
              api->io_enable(event, PA_IO_EVENT_NULL);
              char byte = 0;
              if (::read(fd, &byte, 1) == 1)
                  ++state->read;
              api->io_enable(event, PA_IO_EVENT_INPUT);
              api->defer_enable(state->send, 1);
              if (state->read == packets)
                  state->loop->whenSettled(state, [state] {
                      state->writesAtEnd = writesOfThisThread();
                      state->loop->signal();
                  });
          };
    loop->lock();
    pa_mainloop_api* api = loop->api();
    state.send = api->defer_new(
        api,
        [](pa_mainloop_api* own, pa_defer_event* event, void* data) {
            ++static_cast<State*>(data)->sent;
            own->defer_enable(event, 0);
        },
        &state);
    api->defer_enable(state.send, 0);
    pa_io_event* event = api->io_new(api, ends[0], PA_IO_EVENT_INPUT, packet, &state);
    const std::string bytes(size_t(packets), 'p');
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    while (state.writesAtEnd < 0)
        loop->wait();
    EXPECT_EQ(state.read, packets);
    EXPECT_GE(state.sent, 1);
    EXPECT_EQ(state.writesAtEnd - state.writesAtFirst, 0);
    api->io_free(event);
    api->defer_free(state.send);
    loop->unlock();
    loop.reset();
    ::close(ends[0]);
    ::close(ends[1]);
}

// A reader's work once a wake-up's packets are in may ask the server something (a stream's
// buffer resized): that goes out in the same wake-up, not after the next pace.
TEST(PulseEventLoopTest, WhatSettledWorkAsksGoesOutBeforeThePacedLoopSleeps)
{
    auto loop = PulseEventLoop::paced("test.paced", std::chrono::minutes(10));
    ASSERT_TRUE(loop);
    int ends[2] = { -1, -1 };
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    struct State
    {
        PulseEventLoop* loop;
        pa_defer_event* send = nullptr;
        bool sent = false;
    } state { loop.get() };
    const auto packet
        = [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* data) {
              auto* state = static_cast<State*>(data);
              char byte = 0;
              if (::read(fd, &byte, 1) != 1)
                  return;
              state->loop->whenSettled(state, [state] {
                  pa_mainloop_api* own = state->loop->api();
                  own->defer_enable(state->send, 1);
              });
          };
    loop->lock();
    pa_mainloop_api* api = loop->api();
    state.send = api->defer_new(
        api,
        [](pa_mainloop_api* own, pa_defer_event* event, void* data) {
            auto* state = static_cast<State*>(data);
            own->defer_enable(event, 0);
            state->sent = true;
            state->loop->signal();
        },
        &state);
    api->defer_enable(state.send, 0);
    pa_io_event* event = api->io_new(api, ends[0], PA_IO_EVENT_INPUT, packet, &state);
    ASSERT_EQ(::write(ends[1], "p", 1), 1);
    while (!state.sent)
        loop->wait();
    api->io_free(event);
    api->defer_free(state.send);
    loop->unlock();
    loop.reset();
    ::close(ends[0]);
    ::close(ends[1]);
}

// What libpulse asks of a loop's timers and deferred events: a time on its monotonic clock (a
// mark in the microseconds) or on the wall clock, each fired once when due and again only once
// restarted; a deferred event run each turn till turned off; a freed event never run again and
// its end told once, also for those still there when the loop goes.
TEST(PulseEventLoopTest, APacedLoopsEventsRunAsLibpulseExpects)
{
    auto loop = PulseEventLoop::paced("test.paced", std::chrono::minutes(10));
    ASSERT_TRUE(loop);
    struct Counts
    {
        PulseEventLoop* loop = nullptr;
        int runs = 0;
        int ends = 0;
    };
    struct Case
    {
        const char* what;
        bool monotonic;
        long offsetMs;
        int runs;
    };
    // Due a moment ago; due in an hour: the hour-long one must not fire.
    const Case timers[] = {
        { "a due time on the monotonic clock", true, -5, 1 },
        { "a due time on the wall clock", false, -5, 1 },
        { "a time an hour ahead on the monotonic clock", true, 3'600'000, 0 },
        { "a time an hour ahead on the wall clock", false, 3'600'000, 0 },
    };
    const auto at = [](bool monotonic, long offsetMs) {
        timespec now {};
        clock_gettime(monotonic ? CLOCK_MONOTONIC : CLOCK_REALTIME, &now);
        const long long us = static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000
            + static_cast<long long>(offsetMs) * 1000;
        timeval when { time_t(us / 1'000'000), suseconds_t(us % 1'000'000) };
        if (monotonic)
            when.tv_usec |= suseconds_t(1L << 30);
        return when;
    };
    const auto fired = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
        auto* counts = static_cast<Counts*>(data);
        ++counts->runs;
        counts->loop->signal();
    };
    const auto timerEnd
        = [](pa_mainloop_api*, pa_time_event*, void* data) { ++static_cast<Counts*>(data)->ends; };
    std::vector<Counts> timerCounts(std::size(timers) + 1, Counts { loop.get() });
    Counts thrice { loop.get() };
    Counts freedInItsRun { loop.get() };
    Counts leftToTheEnd { loop.get() };

    loop->lock();
    pa_mainloop_api* api = loop->api();
    std::vector<pa_time_event*> events;
    for (size_t i = 0; i < std::size(timers); ++i) {
        const timeval when = at(timers[i].monotonic, timers[i].offsetMs);
        events.push_back(api->time_new(api, &when, fired, &timerCounts[i]));
        api->time_set_destroy(events.back(), timerEnd);
    }
    // Freed before its turn.
    Counts& freed = timerCounts.back();
    const timeval past = at(true, -5);
    pa_time_event* gone = api->time_new(api, &past, fired, &freed);
    api->time_set_destroy(gone, timerEnd);
    api->time_free(gone);
    pa_defer_event* repeating = api->defer_new(
        api,
        [](pa_mainloop_api* own, pa_defer_event* event, void* data) {
            auto* counts = static_cast<Counts*>(data);
            if (++counts->runs == 3)
                own->defer_enable(event, 0);
            counts->loop->signal();
        },
        &thrice);
    pa_defer_event* once = api->defer_new(
        api,
        [](pa_mainloop_api* own, pa_defer_event* event, void* data) {
            ++static_cast<Counts*>(data)->runs;
            own->defer_free(event);
        },
        &freedInItsRun);
    api->defer_set_destroy(once,
        [](pa_mainloop_api*, pa_defer_event*, void* data) { ++static_cast<Counts*>(data)->ends; });
    int ends[2] = { -1, -1 };
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    pa_io_event* idle = api->io_new(
        api, ends[0], PA_IO_EVENT_NULL,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void*) {}, &leftToTheEnd);
    api->io_set_destroy(idle,
        [](pa_mainloop_api*, pa_io_event*, void* data) { ++static_cast<Counts*>(data)->ends; });
    const auto dueRan = [&] {
        for (size_t i = 0; i < std::size(timers); ++i)
            if (timerCounts[i].runs < timers[i].runs)
                return false;
        return thrice.runs >= 3;
    };
    while (!dueRan())
        loop->wait();
    // The due ones have fired; restarted, an hour-long one fires now, and a fired one again.
    const timeval wallPast = at(false, -5);
    const timeval monotonicPast = at(true, -5);
    api->time_restart(events[2], &wallPast);
    api->time_restart(events[0], &monotonicPast);
    while (timerCounts[2].runs < 1 || timerCounts[0].runs < 2)
        loop->wait();
    for (size_t i = 0; i < std::size(timers); ++i) {
        SCOPED_TRACE(timers[i].what);
        EXPECT_EQ(timerCounts[i].runs, timers[i].runs + (i == 0 || i == 2 ? 1 : 0));
        EXPECT_EQ(timerCounts[i].ends, 0);
    }
    EXPECT_EQ(freed.runs, 0);
    EXPECT_EQ(freed.ends, 1);
    EXPECT_EQ(thrice.runs, 3);
    EXPECT_EQ(freedInItsRun.runs, 1);
    EXPECT_EQ(freedInItsRun.ends, 1);
    api->defer_free(repeating);
    loop->unlock();
    loop.reset();
    for (size_t i = 0; i < std::size(timers); ++i)
        EXPECT_EQ(timerCounts[i].ends, 1) << timers[i].what;
    EXPECT_EQ(leftToTheEnd.ends, 1);
    ::close(ends[0]);
    ::close(ends[1]);
}

// Another thread's request, made while the loop sleeps in a poll with no end (no timer, nothing
// to read), goes out at once: the loop is woken, not left till the server next sends.
TEST(PulseEventLoopTest, AnotherThreadsRequestWakesAPacedLoopAsleep)
{
    auto loop = PulseEventLoop::paced("test.paced", std::chrono::minutes(10));
    ASSERT_TRUE(loop);
    struct State
    {
        PulseEventLoop* loop;
        bool ran = false;
    } state { loop.get() };
    for (int request = 0; request < 3; ++request) {
        state.ran = false;
        // Let the loop go to sleep first.
        std::this_thread::sleep_for(milliseconds(50));
        loop->lock();
        pa_mainloop_api* api = loop->api();
        api->defer_new(
            api,
            [](pa_mainloop_api* own, pa_defer_event* event, void* data) {
                auto* state = static_cast<State*>(data);
                state->ran = true;
                own->defer_free(event);
                state->loop->signal();
            },
            &state);
        while (!state.ran)
            loop->wait();
        loop->unlock();
    }
}

} // namespace
} // namespace lumavert
