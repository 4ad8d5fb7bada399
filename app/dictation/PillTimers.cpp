#include "app/dictation/PillTimers.h"

#include "app/pill/DictationPill.h"
#include "core/dictation/DictationCoordinator.h"
#include "core/foundation/SettingsStore.h"
#include "platform/Clock.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace lumavert {

PillTimers::PillTimers(
    DictationPill* pill, Clock& clock, const DictationCoordinator& coordinator, QObject* parent)
    : QObject(parent)
    , m_pill(pill)
    , m_clock(clock)
    , m_coordinator(coordinator)
{
}

PillTimers::~PillTimers()
{
    m_elapsedTask.cancel();
    m_slowTask.cancel();
    m_micWakeTask.cancel();
    m_correctionClear.cancel();
}

void PillTimers::startElapsed(qint64 startedAtMs)
{
    m_startedAtMs = startedAtMs;
    m_elapsedTask.cancel();
    m_elapsedTask = CancelToken();
    if (m_pill)
        m_pill->setElapsed(0);
    [](QPointer<PillTimers> self, Clock& clock, CancelToken token) -> QCoro::Task<void> {
        while (co_await clock.sleep(std::chrono::milliseconds(500), token)) {
            if (token.isCancelled() || !self)
                co_return;
            if (self->m_startedAtMs && self->m_pill)
                self->m_pill->setElapsed(
                    double(clock.monotonicMs() - *self->m_startedAtMs) / 1000.0);
        }
    }(QPointer(this), m_clock, m_elapsedTask);
}

void PillTimers::stopElapsed()
{
    m_elapsedTask.cancel();
}

void PillTimers::startSlow()
{
    m_slowTask.cancel();
    m_slowTask = CancelToken();
    [](QPointer<PillTimers> self, Clock& clock, CancelToken token) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(std::chrono::seconds(3), token);
        if (slept && !token.isCancelled() && self && self->m_pill)
            self->m_pill->setSlow(true);
    }(QPointer(this), m_clock, m_slowTask);
}

void PillTimers::stopSlow()
{
    m_slowTask.cancel();
    if (m_pill)
        m_pill->setSlow(false);
}

void PillTimers::watchMicWake()
{
    m_micWakeTask.cancel();
    m_micWakeTask = CancelToken();
    if (m_pill)
        m_pill->setMicWaking(false);
    [](QPointer<PillTimers> self, Clock& clock, CancelToken token) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(std::chrono::milliseconds(400), token);
        if (!slept || token.isCancelled() || !self || !self->m_pill
            || self->m_coordinator.audioFlowing())
            co_return;
        const auto kind = self->m_coordinator.state().kind();
        if (kind == DictationState::Kind::warming || kind == DictationState::Kind::recording)
            self->m_pill->setMicWaking(true);
    }(QPointer(this), m_clock, m_micWakeTask);
}

void PillTimers::audioFlowing()
{
    m_micWakeTask.cancel();
    if (m_pill)
        m_pill->setMicWaking(false);
}

void PillTimers::showCorrection()
{
    const QString corrected = m_coordinator.correctedTranscript();
    if (corrected.isEmpty() || !m_pill)
        return;
    const QList<TranscriptDiff::Segment>& segments = m_coordinator.correctionSegments();
    m_pill->setCorrection(corrected, segments);
    const qint64 holdMs = SettingsStore().pillShowsTranscript() && !segments.isEmpty() ? 1070 : 0;
    m_correctionHoldUntil = m_clock.now().addMSecs(holdMs);
    m_correctionClear.cancel();
    m_correctionClear = CancelToken();
    [](QPointer<PillTimers> self, Clock& clock, CancelToken token,
        qint64 waitMs) -> QCoro::Task<void> {
        const bool slept = co_await clock.sleep(std::chrono::milliseconds(waitMs), token);
        if (!slept || token.isCancelled() || !self || !self->m_pill)
            co_return;
        // A newer partial transcript keeps its words.
        if (!self->m_coordinator.partialTranscript().isEmpty())
            co_return;
        self->m_pill->setPartial({});
        self->m_pill->setCorrection({}, {});
    }(QPointer(this), m_clock, m_correctionClear, std::max<qint64>(300, holdMs));
}

bool PillTimers::correctionHeld() const
{
    return !(m_clock.now() >= m_correctionHoldUntil);
}

void PillTimers::clearCorrection()
{
    m_correctionClear.cancel();
    m_correctionHoldUntil = QDateTime();
    if (m_pill) {
        m_pill->setPartial({});
        m_pill->setCorrection({}, {});
    }
}

} // namespace lumavert
