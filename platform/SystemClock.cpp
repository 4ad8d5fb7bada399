#include "base/HandOver.h"
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace lumavert {
namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }

    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }

    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancelToken token) override
    {
        if (token.isCancelled())
            co_return false;
        clock_internal::SleepWake wake;
        // Deleted later, not here: the coroutine may finish inside one of its callbacks.
        auto* guard = new QObject;
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, duration.count())),
            Qt::PreciseTimer, guard, [wake] { wake.fire(true); });
        const int callbackId
            = token.onCancel([guard, wake] { postTo(guard, [wake] { wake.fire(false); }); });
        const bool elapsed = co_await wake;
        token.removeCallback(callbackId);
        guard->deleteLater();
        co_return elapsed;
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace lumavert
