#include "platform/linux/PulseEventLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <pthread.h>

namespace lumavert {

std::chrono::milliseconds PulsePacing::sleepBeforePoll(bool ready,
    std::chrono::milliseconds sinceWake, std::chrono::milliseconds pace, int timeoutMs, bool asked)
{
    if (ready || asked || timeoutMs == 0 || sinceWake >= pace)
        return std::chrono::milliseconds(0);
    return pace - std::max(sinceWake, std::chrono::milliseconds(0));
}

int PulsePacing::timeoutAfterSleep(int timeoutMs, std::chrono::milliseconds slept)
{
    if (timeoutMs < 0)
        return timeoutMs;
    return int(std::max<long long>(0, timeoutMs - slept.count()));
}

namespace {

class ThreadedLoop final : public PulseEventLoop
{
public:
    explicit ThreadedLoop(pa_threaded_mainloop* loop)
        : m_loop(loop)
    {
    }
    ~ThreadedLoop() override
    {
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    pa_mainloop_api* api() override { return pa_threaded_mainloop_get_api(m_loop); }
    void lock() override { pa_threaded_mainloop_lock(m_loop); }
    void unlock() override { pa_threaded_mainloop_unlock(m_loop); }
    void wait() override { pa_threaded_mainloop_wait(m_loop); }
    void signal() override { pa_threaded_mainloop_signal(m_loop, 0); }
    bool inThread() const override { return pa_threaded_mainloop_in_thread(m_loop); }
    void whenSettled(const void*, std::function<void()> work) override { work(); }
    void forgetSettled(const void*) override { }

private:
    pa_threaded_mainloop* m_loop;
};

// libpulse's plain loop on a thread of ours, its poll wrapped as the threaded loop wraps it
// (the lock released while it sleeps), with the pacing before each poll.
class PacedLoop final : public PulseEventLoop
{
public:
    PacedLoop(const char* name, std::chrono::milliseconds pace)
        : m_name(name)
        , m_pace(pace)
        , m_loop(pa_mainloop_new())
    {
    }
    ~PacedLoop() override
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard held(m_mutex);
                pa_mainloop_quit(m_loop, 0);
            }
            {
                std::lock_guard held(m_paceMutex);
                m_quitting = true;
            }
            m_paceChanged.notify_all();
            m_thread.join();
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    bool start()
    {
        if (!m_loop)
            return false;
        pa_mainloop_set_poll_func(m_loop, &PacedLoop::poll, this);
        m_lastWake = std::chrono::steady_clock::now();
        m_thread = std::thread([this] { run(); });
        return true;
    }

    pa_mainloop_api* api() override { return pa_mainloop_get_api(m_loop); }
    void lock() override { m_mutex.lock(); }
    void unlock() override
    {
        m_mutex.unlock();
        // What a caller asked (a stream stopped, a request sent) goes out now, not a pace later.
        if (!inThread()) {
            {
                std::lock_guard held(m_paceMutex);
                m_poked = true;
            }
            m_paceChanged.notify_all();
        }
    }
    void wait() override
    {
        {
            std::lock_guard held(m_paceMutex);
            ++m_waiting;
        }
        // Its answer must not wait out a sleep.
        m_paceChanged.notify_all();
        m_signalled.wait(m_mutex);
        std::lock_guard held(m_paceMutex);
        --m_waiting;
    }
    void signal() override { m_signalled.notify_all(); }
    bool inThread() const override { return std::this_thread::get_id() == m_threadId.load(); }
    void whenSettled(const void* key, std::function<void()> work) override
    {
        const auto waiting = std::find_if(m_settled.begin(), m_settled.end(),
            [key](const auto& entry) { return entry.first == key; });
        if (waiting == m_settled.end())
            m_settled.emplace_back(key, std::move(work));
    }
    void forgetSettled(const void* key) override
    {
        std::erase_if(m_settled, [key](const auto& entry) { return entry.first == key; });
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), m_name);
        std::lock_guard held(m_mutex);
        m_threadId = std::this_thread::get_id();
        int result = 0;
        pa_mainloop_run(m_loop, &result);
    }

    static int poll(pollfd* fds, unsigned long count, int timeoutMs, void* self)
    {
        auto* loop = static_cast<PacedLoop*>(self);
        // libpulse reads one packet from its socket a turn: a batch takes as many turns, none
        // of which may sleep. Only a turn that finds nothing to do starts the next pace, once
        // the work left for that moment is done (it may have sent something: look again).
        int ready = ::poll(fds, count, 0);
        while (ready == 0 && !loop->m_settled.empty()) {
            auto settled = std::exchange(loop->m_settled, {});
            for (auto& [key, work] : settled)
                work();
            ready = ::poll(fds, count, 0);
        }
        loop->m_mutex.unlock();
        const auto now = std::chrono::steady_clock::now();
        std::unique_lock paced(loop->m_paceMutex);
        const auto asked
            = [loop] { return loop->m_waiting > 0 || loop->m_poked || loop->m_quitting; };
        const auto sleep = PulsePacing::sleepBeforePoll(ready != 0,
            std::chrono::duration_cast<std::chrono::milliseconds>(now - loop->m_lastWake),
            loop->m_pace, timeoutMs, asked());
        if (ready != 0 || timeoutMs == 0) {
            paced.unlock();
            loop->m_mutex.lock();
            return ready;
        }
        if (sleep.count() > 0)
            loop->m_paceChanged.wait_until(paced, now + sleep, asked);
        loop->m_poked = false;
        paced.unlock();
        const int result = ::poll(fds, count,
            PulsePacing::timeoutAfterSleep(timeoutMs,
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - now)));
        loop->m_lastWake = std::chrono::steady_clock::now();
        loop->m_mutex.lock();
        return result;
    }

    const char* m_name;
    std::chrono::milliseconds m_pace;
    pa_mainloop* m_loop;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId;
    // Recursive, as the threaded loop's: a callback may take the lock its thread holds.
    std::recursive_mutex m_mutex;
    std::condition_variable_any m_signalled;
    std::mutex m_paceMutex;
    std::condition_variable m_paceChanged;
    int m_waiting = 0;
    bool m_poked = false;
    bool m_quitting = false;
    // Touched with m_mutex held.
    std::vector<std::pair<const void*, std::function<void()>>> m_settled;
    // Touched only on the loop's thread.
    std::chrono::steady_clock::time_point m_lastWake;
};

} // namespace

std::unique_ptr<PulseEventLoop> PulseEventLoop::threaded(const char* name)
{
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return nullptr;
    pa_threaded_mainloop_set_name(loop, name);
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        return nullptr;
    }
    return std::make_unique<ThreadedLoop>(loop);
}

std::unique_ptr<PulseEventLoop> PulseEventLoop::paced(
    const char* name, std::chrono::milliseconds pace)
{
    auto loop = std::make_unique<PacedLoop>(name, pace);
    if (!loop->start())
        return nullptr;
    return loop;
}

} // namespace lumavert
