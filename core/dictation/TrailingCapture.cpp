#include "core/dictation/TrailingCapture.h"

#include "base/Log.h"
#include "core/foundation/FlowTrace.h"

#include <algorithm>

namespace lumavert {

namespace {

constexpr qint64 trailingLimitMs = 1500;
constexpr qint64 trailingQuietMs = 250;
constexpr auto trailingPass = std::chrono::milliseconds(60);

} // namespace

QCoro::Task<AudioCaptureResult> TrailingCapture::stop(DictationStageHost& host,
    std::shared_ptr<DictationRun> run, std::shared_ptr<AudioCapturing> engine, bool trailing)
{
    if (!engine) {
        AudioCaptureResult empty;
        empty.peakLevel = 1.0f;
        empty.writtenPeakLevel = 1.0f;
        empty.peakIsTrustworthy = true;
        co_return empty;
    }
    if (trailing)
        co_await carry(host.ref(), run, engine);
    co_return co_await engine->stop();
}

QCoro::Task<void> TrailingCapture::carry(DictationStageHost::Ref self,
    std::shared_ptr<DictationRun> run, std::shared_ptr<AudioCapturing> engine)
{
    Clock& clock = self->clock();
    RunCapture& capture = run->capture;
    const std::optional<double> room = capture.noiseFloor.floorDB();
    const qint64 start = clock.monotonicMs();
    std::optional<qint64> quietSince;
    int passes = 0;
    float lowest = 1.0f;
    float highest = 0.0f;

    // The meter no longer moves the level shown; it only tells whether the user still talks.
    std::weak_ptr<DictationRun> weakRun = run;
    engine->onLevel = [self, weakRun](float level) {
        if (!self)
            return;
        self->post([weakRun, level](DictationStageHost&) {
            if (const std::shared_ptr<DictationRun> held = weakRun.lock()) {
                held->capture.latestLevel = level;
                held->capture.noiseFloor.ingest(level);
            }
        });
    };

    while (self && clock.monotonicMs() - start < trailingLimitMs && !run->ended()) {
        co_await clock.sleep(trailingPass);
        if (!self)
            break;
        ++passes;
        const float level = capture.latestLevel;
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
        if (capture.stillTalking(level, room)) {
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
                             .arg(capture.trailingThreshold(), 0, 'f', 2);
    FlowTrace::shared().markSession(mark, run->record.id, FlowTrace::uptimeNanoseconds());
    qCInfo(Log::audio()).noquote()
        << QStringLiteral("carried capture %1ms past key-up — you were still talking").arg(elapsed);
}

} // namespace lumavert
