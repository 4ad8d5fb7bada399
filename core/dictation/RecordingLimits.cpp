// The 30-minute cap with its warning, and the trailing capture that carries the microphone past
// key-up while the user is still talking.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/foundation/FlowTrace.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

namespace {

constexpr float quietThreshold = 0.08f;
constexpr float loudThreshold = 0.30f;
constexpr qint64 trailingLimitMs = 1500;
constexpr qint64 trailingQuietMs = 250;
constexpr auto trailingPass = std::chrono::milliseconds(60);

QCoro::Task<void> capTimer(QPointer<DictationCoordinator> self, Clock& clock,
    std::chrono::milliseconds after, CancelToken token,
    std::function<void(DictationCoordinator&)> fire)
{
    co_await clock.sleep(after, token);
    if (token.isCancelled() || !self)
        co_return;
    fire(*self);
}

} // namespace

void DictationCoordinator::armRecordingCap()
{
    m_capWarnTask = CancelToken();
    m_capStopTask = CancelToken();
    const auto cap = std::chrono::milliseconds(qint64(recordingCapSeconds * 1000));
    capTimer(this, clock(), cap - std::chrono::seconds(60), m_capWarnTask,
        [](DictationCoordinator& c) { c.warnCapNear(); });
    capTimer(this, clock(), cap, m_capStopTask, [](DictationCoordinator& c) { c.stopAtCap(); });
}

void DictationCoordinator::cancelRecordingCap()
{
    m_capWarnTask.cancel();
    m_capWarnTask = CancelToken();
    m_capStopTask.cancel();
    m_capStopTask = CancelToken();
}

void DictationCoordinator::warnCapNear()
{
    if (m_state.kind() == DictationState::Kind::recording)
        setCoachingHint(QStringLiteral("One minute left — 30-minute limit"));
}

void DictationCoordinator::stopAtCap()
{
    if (m_state.kind() != DictationState::Kind::recording)
        return;
    qCInfo(Log::session()) << "recording cap reached — finalizing";
    finalize();
}

float DictationCoordinator::trailingThreshold() const
{
    const std::optional<double> floor = m_noiseFloor.floorDB();
    if (!floor)
        return quietThreshold;
    if (m_noiseFloor.peakDB() - *floor < 12.0)
        return quietThreshold;
    const float x = std::pow(10.0f, float((*floor + 3.0) / 20.0));
    if (!(x > 0))
        return quietThreshold;
    const float g = std::min(1.0f, std::pow(std::min(1.0f, 11.0f * x), 0.65f));
    return std::clamp(g, quietThreshold, loudThreshold);
}

QCoro::Task<AudioCaptureResult> DictationCoordinator::stopCapture(
    std::shared_ptr<AudioCapturing> engine, bool trailing)
{
    if (!engine) {
        AudioCaptureResult empty;
        empty.peakLevel = 1.0f;
        empty.writtenPeakLevel = 1.0f;
        empty.peakIsTrustworthy = true;
        co_return empty;
    }
    if (trailing)
        co_await carryTrailingCapture(engine);
    co_return co_await engine->stop();
}

QCoro::Task<void> DictationCoordinator::carryTrailingCapture(std::shared_ptr<AudioCapturing> engine)
{
    QPointer<DictationCoordinator> self(this);
    Clock& clock = this->clock();
    const qint64 start = clock.monotonicMs();
    std::optional<qint64> quietSince;
    int passes = 0;
    float lowest = 1.0f;
    float highest = 0.0f;

    engine->onLevel = [self](float level) {
        if (!self)
            return;
        self->post([level](DictationCoordinator& c) {
            c.m_latestLevel = level;
            c.m_noiseFloor.ingest(level);
        });
    };

    while (self && clock.monotonicMs() - start < trailingLimitMs && !self->m_trailingAborted) {
        co_await clock.sleep(trailingPass);
        if (!self)
            break;
        ++passes;
        const float level = self->m_latestLevel;
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
        if (level >= self->trailingThreshold()) {
            quietSince.reset();
            continue;
        }
        if (!quietSince)
            quietSince = clock.monotonicMs();
        if (clock.monotonicMs() - *quietSince >= trailingQuietMs)
            break;
    }
    if (!self)
        co_return;

    const qint64 elapsed = clock.monotonicMs() - start;
    const QString mark = QStringLiteral("trailing %1ms n=%2 lvl %3–%4 thr %5")
                             .arg(elapsed)
                             .arg(passes)
                             .arg(lowest, 0, 'f', 2)
                             .arg(highest, 0, 'f', 2)
                             .arg(self->trailingThreshold(), 0, 'f', 2);
    FlowTrace::shared().markSession(mark,
        self->m_run ? std::optional(self->m_run->record.id) : std::nullopt,
        FlowTrace::uptimeNanoseconds());
    qCInfo(Log::audio()).noquote()
        << QStringLiteral("carried capture %1ms past key-up — you were still talking").arg(elapsed);
}

} // namespace lumavert
