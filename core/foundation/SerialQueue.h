#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QThread;

namespace lumavert {

// Work run one item at a time, in submission order, on one worker thread named by the label.
// Futures come from promises, not from a thread pool, so waiting on one never runs its work on
// the waiting thread out of order.
class SerialQueue
{
public:
    explicit SerialQueue(QString label);
    // Runs what is queued, then ends the worker.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }

    void async(std::function<void()> work);

    // The future can be co_awaited (qcoro/qcorofuture.h) or waited on.
    template<typename F> auto run(F&& work) -> QFuture<std::invoke_result_t<std::decay_t<F>>>
    {
        using R = std::invoke_result_t<std::decay_t<F>>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        async([promise, work = std::forward<F>(work)]() mutable {
            try {
                if constexpr (std::is_void_v<R>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Runs `work` on the queue and waits for it. Never call from the queue's own thread. The
    // wait is on a standard mutex, so a thread sanitizer sees the work ordered before the return.
    template<typename F> auto sync(F&& work) -> std::invoke_result_t<std::decay_t<F>>
    {
        using R = std::invoke_result_t<std::decay_t<F>>;
        struct Done
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool finished = false;
            std::exception_ptr failure;
            std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result {};
        };
        auto done = std::make_shared<Done>();
        async([done, work = std::forward<F>(work)]() mutable {
            std::exception_ptr failure;
            try {
                if constexpr (std::is_void_v<R>)
                    work();
                else
                    done->result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(done->mutex);
                done->failure = failure;
                done->finished = true;
            }
            done->changed.notify_all();
        });
        std::unique_lock lock(done->mutex);
        done->changed.wait(lock, [&done] { return done->finished; });
        if (done->failure)
            std::rethrow_exception(done->failure);
        if constexpr (!std::is_void_v<R>)
            return std::move(*done->result);
    }

    // Waits until everything queued so far has run.
    void waitForDone();
    bool isCurrentThread() const;

private:
    void loop();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;
    QThread* m_thread = nullptr;
};

} // namespace lumavert
