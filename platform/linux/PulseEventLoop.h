#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>

namespace lumavert {

// The thread a sound-server connection runs on, and its lock: every use of the connection's
// context holds the lock, and the thread releases it only while it sleeps.
class PulseEventLoop
{
public:
    virtual ~PulseEventLoop() = default;

    virtual pa_mainloop_api* api() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // With the lock held: releases it until signal() (or spuriously), then takes it again.
    virtual void wait() = 0;
    virtual void signal() = 0;
    virtual bool inThread() const = 0;
    // With the lock held: runs `work` on the loop's thread, with the lock held, once what the
    // server has sent so far is taken in (a paced loop: before it sleeps; libpulse's own: now).
    // libpulse hands over a record stream's fragments one a turn, and a wake-up of a paced loop
    // brings dozens. One piece of work a `key`: while one waits, more for that key are dropped.
    virtual void whenSettled(const void* key, std::function<void()> work) = 0;
    // With the lock held: the work waiting for `key`, if any, is not run.
    virtual void forgetSettled(const void* key) = 0;

    // libpulse's own threaded loop: it wakes whenever the server sends, as short captures need.
    static std::unique_ptr<PulseEventLoop> threaded(const char* name);
    // A loop that, while nobody waits on it, sleeps `pace` between two wakes, so a stream's
    // buffers come in batches whatever latency another client holds the server at.
    static std::unique_ptr<PulseEventLoop> paced(const char* name, std::chrono::milliseconds pace);
};

// The paced loop's decisions, apart from its clock.
struct PulsePacing
{
    // How long to sleep before polling: none while the last turns still find work (`ready`, as
    // a poll that does not wait tells), else what is left of `pace` since the last sleep ended,
    // unless a caller waits for an answer or has just asked something (`asked`), or the loop
    // has work of its own (`timeoutMs` 0). A timer due sooner waits for the pace: the server's
    // timing updates and deadlines can be late.
    static std::chrono::milliseconds sleepBeforePoll(bool ready,
        std::chrono::milliseconds sinceWake, std::chrono::milliseconds pace, int timeoutMs,
        bool asked);
    // What is left of poll(2)'s `timeoutMs` (negative: no end) after `slept`.
    static int timeoutAfterSleep(int timeoutMs, std::chrono::milliseconds slept);
};

} // namespace lumavert
