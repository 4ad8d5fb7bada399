#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QTimeZone>

#include <memory>
#include <mutex>
#include <vector>

namespace lumavert {

// A clock that moves only when a test advances it. Sleepers whose deadline is reached resume
// inside advance(), in deadline order, so a test sees every effect before advance() returns.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancelToken token = {}) override;

    void advance(std::chrono::milliseconds by);
    // Moves to the earliest pending deadline; false when nobody sleeps.
    bool advanceToNextSleeper();
    // Changes wall time only, as when the user moves the system clock.
    void setWallTime(const QDateTime& wall);
    int pendingSleepers() const;

private:
    struct Sleeper;
    void fireDueUpTo(qint64 targetMs);

    mutable std::mutex m_mutex;
    QDateTime m_wallStart;
    qint64 m_monotonicMs = 0;
    qint64 m_nextSeq = 0;
    std::vector<std::shared_ptr<Sleeper>> m_sleepers;
};

} // namespace lumavert
