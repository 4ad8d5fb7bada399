#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>

namespace lumavert {

// Work run one item at a time, in submission order, off the calling thread. The label names the
// queue in logs, as the labels of the system's named queues do.
class SerialQueue
{
public:
    explicit SerialQueue(QString label) : m_label(std::move(label))
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setObjectName(m_label);
    }
    ~SerialQueue() { m_pool.waitForDone(); }

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }

    // The future can be co_awaited (qcoro/qcorofuture.h) or waited on.
    template<typename F>
    auto run(F&& work) -> QFuture<std::invoke_result_t<std::decay_t<F>>>
    {
        return QtConcurrent::run(&m_pool, std::forward<F>(work));
    }

    void async(std::function<void()> work) { m_pool.start(std::move(work)); }

    // Runs `work` on the queue and waits for it.
    template<typename F>
    auto sync(F&& work) -> std::invoke_result_t<std::decay_t<F>>
    {
        auto future = run(std::forward<F>(work));
        future.waitForFinished();
        if constexpr (!std::is_void_v<std::invoke_result_t<std::decay_t<F>>>)
            return future.result();
    }

    void waitForDone() { m_pool.waitForDone(); }

private:
    QString m_label;
    QThreadPool m_pool;
};

} // namespace lumavert
