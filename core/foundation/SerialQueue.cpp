#include "core/foundation/SerialQueue.h"

#include "base/Log.h"

#include <QThread>

namespace lumavert {

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
{
    m_thread = QThread::create([this] { loop(); });
    m_thread->setObjectName(m_label);
    m_thread->start();
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    // QThread::wait orders the loop's end before this point by Qt's own means, which a thread
    // sanitizer cannot see; taking the lock the loop released last shows it the same order.
    {
        std::lock_guard lock(m_mutex);
    }
    delete m_thread;
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::waitForDone()
{
    if (isCurrentThread())
        return;
    sync([] {});
}

bool SerialQueue::isCurrentThread() const
{
    return QThread::currentThread() == m_thread;
}

void SerialQueue::loop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        try {
            work();
        } catch (const std::exception& e) {
            qCWarning(Log::session()) << "work on" << m_label << "threw:" << e.what();
        } catch (...) {
            qCWarning(Log::session()) << "work on" << m_label << "threw";
        }
    }
}

} // namespace lumavert
