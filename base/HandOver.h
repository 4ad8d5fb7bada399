#pragma once

#include <QAbstractEventDispatcher>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// Work and values we hand to another thread through Qt's queues and pool. Qt is not built with
// ThreadSanitizer, so the order its own locks make between the two threads is invisible to it:
// each hand-over here marks it, a release where the sender has made what it hands over and an
// acquire where the receiver first touches it, so that the sanitizer sees it and still sees
// every race of ours around it.
#if defined(__SANITIZE_THREAD__)
#define LUMAVERT_HAND_OVER_MARKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMAVERT_HAND_OVER_MARKS 1
#endif
#endif

#if defined(LUMAVERT_HAND_OVER_MARKS)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace lumavert {

namespace handover {

// What this thread wrote so far is ordered before whatever acquires `key` after this.
inline void released(const void* key) noexcept
{
#if defined(LUMAVERT_HAND_OVER_MARKS)
    __tsan_release(const_cast<void*>(key));
#else
    (void)key;
#endif
}

inline void acquired(const void* key) noexcept
{
#if defined(LUMAVERT_HAND_OVER_MARKS)
    __tsan_acquire(const_cast<void*>(key));
#else
    (void)key;
#endif
}

// Holds a value or a functor while Qt carries it to another thread. Every copy or move reads
// its source after acquiring it and releases itself once made, so the marks follow the holder
// wherever Qt's templates put it; a call and the destructor acquire first, on whichever thread
// Qt runs or frees it, and a call releases again when it ends.
template<typename T> class Carried
{
public:
    template<typename U, typename = std::enable_if_t<!std::is_same_v<std::decay_t<U>, Carried>>>
    explicit Carried(U&& value)
        : m_value(std::forward<U>(value))
    {
        released(this);
    }
    Carried(const Carried& other)
        : m_value((acquired(&other), other.m_value))
    {
        released(this);
    }
    Carried(Carried&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
        : m_value((acquired(&other), std::move(other.m_value)))
    {
        released(this);
    }
    Carried& operator=(const Carried&) = delete;
    Carried& operator=(Carried&&) = delete;
    ~Carried() { acquired(this); }

    decltype(auto) operator()()
    {
        acquired(this);
        // Whoever frees it after the call, on any thread, acquires the call's end.
        const Release end { this };
        return m_value();
    }

    T take()
    {
        acquired(this);
        return std::move(m_value);
    }

private:
    struct Release
    {
        const void* key;
        ~Release() { released(key); }
    };
    T m_value;
};

template<typename U> Carried(U) -> Carried<U>;

} // namespace handover

// QThread::wait orders what the thread did before its waiter goes on by a lock of Qt's own, which
// the sanitizer cannot see. A thread marked before it starts releases its end as it finishes, and
// waitForEnd acquires it once the wait is over.
inline void markEnd(QThread* thread)
{
    QObject::connect(
        thread, &QThread::finished, thread, [thread] { handover::released(thread); },
        Qt::DirectConnection);
}

inline bool waitForEnd(QThread* thread)
{
    if (!thread->wait())
        return false;
    handover::acquired(thread);
    return true;
}

// Queues `work` to run on `context`'s thread from its event loop, and drops it when `context`
// goes first. Everything the caller did before is ordered before the work.
template<typename F> bool postTo(QObject* context, F&& work)
{
    return QMetaObject::invokeMethod(
        context, handover::Carried<std::decay_t<F>>(std::forward<F>(work)), Qt::QueuedConnection);
}

// Runs `work` on `context`'s thread: at once when that is this thread, else queued as postTo does.
template<typename F> bool runOn(QObject* context, F&& work)
{
    return QMetaObject::invokeMethod(
        context, handover::Carried<std::decay_t<F>>(std::forward<F>(work)), Qt::AutoConnection);
}

// Runs `work` on `context`'s thread and returns when it has: at once when that is this thread,
// else through its event loop while this thread blocks, or until `context` goes first and drops
// it. What the work did is ordered before what the caller does after. The wait is a lock of the
// standard library's, not a blocking queued call: Qt's template reads the caller's stack for the
// call's value after the work, where nothing of ours could order it.
template<typename F> void runOnAndWait(QObject* context, F&& work)
{
    if (context->thread() == QThread::currentThread()) {
        std::forward<F>(work)();
        return;
    }
    struct Wait
    {
        std::mutex lock;
        std::condition_variable changed;
        bool over = false;
    };
    // Ends the wait when the work has run or was dropped unrun, whichever frees it.
    struct End
    {
        std::shared_ptr<Wait> wait;
        explicit End(std::shared_ptr<Wait> w)
            : wait(std::move(w))
        {
        }
        End(End&&) = default;
        End(const End&) = delete;
        ~End()
        {
            if (!wait)
                return;
            std::lock_guard hold(wait->lock);
            wait->over = true;
            wait->changed.notify_all();
        }
    };
    auto wait = std::make_shared<Wait>();
    postTo(context, [&work, end = End(wait)] { work(); });
    std::unique_lock hold(wait->lock);
    wait->changed.wait(hold, [&] { return wait->over; });
}

// Runs `work` on Qt's thread pool. The returned future finishes on the calling thread's event
// loop, where its value is handed back, so whoever reads the value or what the work wrote there
// reads it after the hand-over; where the calling thread runs no event loop it finishes on the
// pool thread. Never wait on it blockingly from a thread with an event loop: the future finishes
// only once that loop runs.
template<typename F> auto runInPool(F&& work)
{
    using Work = std::decay_t<F>;
    using R = std::invoke_result_t<Work&>;
    QPromise<R> promise;
    QFuture<R> future = promise.future();
    promise.start();
    // Guarded: a test's application, and its loop, may go while the work runs.
    QPointer<QObject> loop = QAbstractEventDispatcher::instance(QThread::currentThread());
    (void)QtConcurrent::run(handover::Carried([loop, promise = std::move(promise),
                                                  work = Work(std::forward<F>(work))]() mutable {
        if constexpr (std::is_void_v<R>) {
            work();
            if (!loop) {
                promise.finish();
                return;
            }
            postTo(loop.data(), [promise = std::move(promise)]() mutable {
                // Let go of the promise here, not where Qt frees the call, perhaps on the pool
                // thread and after the awaiting side read the value.
                QPromise<R> done(std::move(promise));
                done.finish();
            });
        } else {
            R value = work();
            if (!loop) {
                promise.addResult(std::move(value));
                promise.finish();
                return;
            }
            postTo(loop.data(), [promise = std::move(promise), value = std::move(value)]() mutable {
                QPromise<R> done(std::move(promise));
                done.addResult(std::move(value));
                done.finish();
            });
        }
    }));
    return future;
}

} // namespace lumavert
