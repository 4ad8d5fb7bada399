#include "platform/linux/PulseEventLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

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

// A loop of our own behind libpulse's main-loop interface, on a thread of ours, its lock
// released while it sleeps as the threaded loop's, with the pacing before each poll. libpulse's
// plain loop writes its wake-up pipe whenever an event is enabled, from its own thread too: on a
// record stream that is two writes and a read of the pipe a packet, more than the packet's own
// read. This one is woken only by other threads.
class PacedLoop final : public PulseEventLoop
{
public:
    PacedLoop(const char* name, std::chrono::milliseconds pace)
        : m_name(name)
        , m_pace(pace)
        , m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        m_api.userdata = this;
        m_api.io_new = &PacedLoop::ioNew;
        m_api.io_enable = [](pa_io_event* event, pa_io_event_flags_t events) {
            Io* io = asIo(event);
            io->events = events;
            io->loop->changed();
        };
        m_api.io_free = [](pa_io_event* event) { release(asIo(event)); };
        m_api.io_set_destroy = [](pa_io_event* event, pa_io_event_destroy_cb_t destroy) {
            asIo(event)->destroy = destroy;
        };
        m_api.time_new = &PacedLoop::timeNew;
        m_api.time_restart = [](pa_time_event* event, const timeval* at) {
            Timer* timer = asTimer(event);
            timer->set(at);
            timer->loop->changed();
        };
        m_api.time_free = [](pa_time_event* event) { release(asTimer(event)); };
        m_api.time_set_destroy = [](pa_time_event* event, pa_time_event_destroy_cb_t destroy) {
            asTimer(event)->destroy = destroy;
        };
        m_api.defer_new = &PacedLoop::deferNew;
        m_api.defer_enable = [](pa_defer_event* event, int enabled) {
            Defer* defer = asDefer(event);
            defer->enabled = enabled != 0;
            defer->loop->changed();
        };
        m_api.defer_free = [](pa_defer_event* event) { release(asDefer(event)); };
        m_api.defer_set_destroy = [](pa_defer_event* event, pa_defer_event_destroy_cb_t destroy) {
            asDefer(event)->destroy = destroy;
        };
        m_api.quit = [](pa_mainloop_api* api, int) {
            auto* loop = static_cast<PacedLoop*>(api->userdata);
            loop->m_quit = true;
            loop->changed();
        };
    }
    ~PacedLoop() override
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard held(m_mutex);
                m_quit = true;
                wakeUp();
            }
            {
                std::lock_guard held(m_paceMutex);
                m_quitting = true;
            }
            m_paceChanged.notify_all();
            m_thread.join();
        }
        // As libpulse's loop does when freed: whoever made an event hears of its end.
        std::lock_guard held(m_mutex);
        for (auto& io : m_ios)
            release(io.get());
        for (auto& timer : m_timers)
            release(timer.get());
        for (auto& defer : m_defers)
            release(defer.get());
        collectGarbage();
        if (m_wake >= 0)
            ::close(m_wake);
    }

    bool start()
    {
        if (m_wake < 0)
            return false;
        m_lastWake = std::chrono::steady_clock::now();
        m_thread = std::thread([this] { run(); });
        return true;
    }

    pa_mainloop_api* api() override { return &m_api; }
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
    struct Event
    {
        PacedLoop* loop = nullptr;
        void* userdata = nullptr;
        bool dead = false;
    };
    struct Io : Event
    {
        int fd = -1;
        pa_io_event_flags_t events = PA_IO_EVENT_NULL;
        pa_io_event_cb_t callback = nullptr;
        pa_io_event_destroy_cb_t destroy = nullptr;
    };
    struct Timer : Event
    {
        bool enabled = false;
        timeval at {};
        // Monotonic.
        std::chrono::steady_clock::time_point due;
        pa_time_event_cb_t callback = nullptr;
        pa_time_event_destroy_cb_t destroy = nullptr;

        void set(const timeval* when)
        {
            enabled = when != nullptr;
            if (!when)
                return;
            at = *when;
            due = dueAt(*when);
        }
    };
    struct Defer : Event
    {
        bool enabled = true;
        pa_defer_event_cb_t callback = nullptr;
        pa_defer_event_destroy_cb_t destroy = nullptr;
    };

    // libpulse marks a time on its monotonic clock with this bit of the microseconds; any other
    // is wall-clock time.
    static constexpr long monotonicMark = 1L << 30;
    static std::chrono::steady_clock::time_point dueAt(const timeval& at)
    {
        using namespace std::chrono;
        if (at.tv_usec & monotonicMark)
            return steady_clock::time_point(
                seconds(at.tv_sec) + microseconds(at.tv_usec & ~monotonicMark));
        const auto wall = system_clock::time_point(seconds(at.tv_sec) + microseconds(at.tv_usec));
        return steady_clock::now()
            + duration_cast<steady_clock::duration>(wall - system_clock::now());
    }

    static Io* asIo(pa_io_event* event) { return reinterpret_cast<Io*>(event); }
    static Timer* asTimer(pa_time_event* event) { return reinterpret_cast<Timer*>(event); }
    static Defer* asDefer(pa_defer_event* event) { return reinterpret_cast<Defer*>(event); }

    static pa_io_event* ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
        pa_io_event_cb_t callback, void* userdata)
    {
        auto* loop = static_cast<PacedLoop*>(api->userdata);
        auto io = std::make_unique<Io>();
        io->loop = loop;
        io->userdata = userdata;
        io->fd = fd;
        io->events = events;
        io->callback = callback;
        loop->m_ios.push_back(std::move(io));
        loop->changed();
        return reinterpret_cast<pa_io_event*>(loop->m_ios.back().get());
    }
    static pa_time_event* timeNew(
        pa_mainloop_api* api, const timeval* at, pa_time_event_cb_t callback, void* userdata)
    {
        auto* loop = static_cast<PacedLoop*>(api->userdata);
        auto timer = std::make_unique<Timer>();
        timer->loop = loop;
        timer->userdata = userdata;
        timer->callback = callback;
        timer->set(at);
        loop->m_timers.push_back(std::move(timer));
        loop->changed();
        return reinterpret_cast<pa_time_event*>(loop->m_timers.back().get());
    }
    static pa_defer_event* deferNew(
        pa_mainloop_api* api, pa_defer_event_cb_t callback, void* userdata)
    {
        auto* loop = static_cast<PacedLoop*>(api->userdata);
        auto defer = std::make_unique<Defer>();
        defer->loop = loop;
        defer->userdata = userdata;
        defer->callback = callback;
        loop->m_defers.push_back(std::move(defer));
        loop->changed();
        return reinterpret_cast<pa_defer_event*>(loop->m_defers.back().get());
    }
    // Freed events stay till the turn's end, as a callback of this turn may still hold them.
    template<typename E> static void release(E* event)
    {
        if (event->dead)
            return;
        event->dead = true;
        event->loop->m_dead = true;
    }

    // An event changed: a loop asleep in poll on another thread's behalf must look again.
    void changed()
    {
        m_touched = true;
        if (!inThread())
            wakeUp();
    }
    void wakeUp()
    {
        if (m_wake >= 0)
            ::eventfd_write(m_wake, 1);
    }

    template<typename E, typename Destroy>
    void sweep(std::vector<std::unique_ptr<E>>& events, Destroy destroy)
    {
        std::vector<std::unique_ptr<E>> gone;
        for (auto& event : events)
            if (event->dead)
                gone.push_back(std::move(event));
        std::erase(events, nullptr);
        // A destroy callback may make or free events.
        for (auto& event : gone)
            destroy(event.get());
    }
    void collectGarbage()
    {
        while (m_dead) {
            m_dead = false;
            sweep(m_ios, [this](Io* io) {
                if (io->destroy)
                    io->destroy(&m_api, reinterpret_cast<pa_io_event*>(io), io->userdata);
            });
            sweep(m_timers, [this](Timer* timer) {
                if (timer->destroy)
                    timer->destroy(
                        &m_api, reinterpret_cast<pa_time_event*>(timer), timer->userdata);
            });
            sweep(m_defers, [this](Defer* defer) {
                if (defer->destroy)
                    defer->destroy(
                        &m_api, reinterpret_cast<pa_defer_event*>(defer), defer->userdata);
            });
        }
    }

    void run()
    {
        pthread_setname_np(pthread_self(), m_name);
        std::lock_guard held(m_mutex);
        m_threadId = std::this_thread::get_id();
        std::vector<pollfd> fds;
        std::vector<Io*> polled;
        while (!m_quit) {
            // Indexed: a callback may add events.
            for (size_t i = 0; i < m_defers.size() && !m_quit; ++i) {
                Defer* defer = m_defers[i].get();
                if (!defer->dead && defer->enabled)
                    defer->callback(
                        &m_api, reinterpret_cast<pa_defer_event*>(defer), defer->userdata);
            }
            collectGarbage();
            if (m_quit)
                break;
            fds.assign(1, pollfd { m_wake, POLLIN, 0 });
            polled.assign(1, nullptr);
            for (const auto& io : m_ios) {
                fds.push_back(pollfd { io->fd, toPoll(io->events), 0 });
                polled.push_back(io.get());
            }
            const bool deferred = std::any_of(
                m_defers.begin(), m_defers.end(), [](const auto& defer) { return defer->enabled; });
            const int ready = poll(fds.data(), fds.size(), deferred ? 0 : timeoutMs(), this);
            if (ready > 0 && fds[0].revents) {
                eventfd_t count = 0;
                ::eventfd_read(m_wake, &count);
            }
            for (size_t i = 1; ready > 0 && i < fds.size() && !m_quit; ++i) {
                Io* io = polled[i];
                const auto events = pa_io_event_flags_t(fromPoll(fds[i].revents)
                    & (io->events | PA_IO_EVENT_HANGUP | PA_IO_EVENT_ERROR));
                if (!io->dead && events)
                    io->callback(
                        &m_api, reinterpret_cast<pa_io_event*>(io), io->fd, events, io->userdata);
            }
            const auto now = std::chrono::steady_clock::now();
            for (size_t i = 0; i < m_timers.size() && !m_quit; ++i) {
                Timer* timer = m_timers[i].get();
                if (timer->dead || !timer->enabled || timer->due > now)
                    continue;
                timer->enabled = false;
                const timeval at = timer->at;
                timer->callback(
                    &m_api, reinterpret_cast<pa_time_event*>(timer), &at, timer->userdata);
            }
            collectGarbage();
        }
    }

    // Till the first timer, rounded up; -1 without one.
    int timeoutMs() const
    {
        std::optional<std::chrono::steady_clock::time_point> first;
        for (const auto& timer : m_timers)
            if (!timer->dead && timer->enabled && (!first || timer->due < *first))
                first = timer->due;
        if (!first)
            return -1;
        const auto left = *first - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return 0;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return int(std::min<long long>(ms, std::numeric_limits<int>::max()));
    }

    static short toPoll(pa_io_event_flags_t events)
    {
        return short((events & PA_IO_EVENT_INPUT ? POLLIN : 0)
            | (events & PA_IO_EVENT_OUTPUT ? POLLOUT : 0)
            | (events & PA_IO_EVENT_ERROR ? POLLERR : 0)
            | (events & PA_IO_EVENT_HANGUP ? POLLHUP : 0));
    }
    static int fromPoll(short revents)
    {
        return (revents & POLLIN ? PA_IO_EVENT_INPUT : 0)
            | (revents & POLLOUT ? PA_IO_EVENT_OUTPUT : 0)
            | (revents & (POLLERR | POLLNVAL) ? PA_IO_EVENT_ERROR : 0)
            | (revents & POLLHUP ? PA_IO_EVENT_HANGUP : 0);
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
            loop->m_touched = false;
            for (auto& [key, work] : settled)
                work();
            // It enabled an event or moved a timer: a turn of the loop's own takes it in.
            if (loop->m_touched)
                return 0;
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
    pa_mainloop_api m_api {};
    int m_wake = -1;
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
    std::vector<std::unique_ptr<Io>> m_ios;
    std::vector<std::unique_ptr<Timer>> m_timers;
    std::vector<std::unique_ptr<Defer>> m_defers;
    bool m_dead = false;
    bool m_quit = false;
    bool m_touched = false;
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
