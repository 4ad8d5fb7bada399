#include "core/dictation/CaptureStop.h"

#include "base/Log.h"
#include "core/dictation/SilenceVerdict.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/FlowTrace.h"

#include <cmath>

namespace lumavert {

namespace {

double levelDBFS(float level)
{
    if (level <= 0)
        return -120.0;
    const double x = std::pow(double(std::min(level, 1.0f)), 1.0 / 0.65) / 11.0;
    if (!(x > 0))
        return -120.0;
    return std::max(20.0 * std::log10(x), -120.0);
}

} // namespace

QCoro::Task<std::optional<AudioCaptureResult>> CaptureStop::take(
    SharedTask<AudioCaptureResult> stop)
{
    const AudioCaptureResult result = co_await stop;
    if (ended())
        co_return std::nullopt;
    run().capture.stopping.reset();
    if (!judgeLocally(result))
        co_return std::nullopt;
    // The take is on the disk while it is on its way: the flush runs beside the upload instead
    // of in front of the insertion.
    SessionMeta::flushSession(run().record.folder);

    const auto detector = host().services().transcription;
    if (detector && detector->detectsSpeech() && result.peakIsTrustworthy) {
        const bool speech = co_await speechLikely();
        if (!speech)
            co_return std::nullopt;
    }
    co_return result;
}

void CaptureStop::closeSilent(SilenceReason reason, bool discard)
{
    DictationStageHost& c = host();
    run().landing.silenceReason = reason;
    c.land(run(), DictationEvent(DictationEvent::Kind::silenceOnly));
    if (discard)
        c.discardSession(run());
    c.endRun(heldRun());
}

bool CaptureStop::judgeLocally(const AudioCaptureResult& result)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    FlowTrace::shared().markSession(
        QStringLiteral("captureStopped"), run.record.id, FlowTrace::uptimeNanoseconds());

    const double elapsed = run.record.startedAt.msecsTo(c.now()) / 1000.0;
    if (result.framesWritten <= 0) {
        if (elapsed < 0.8) {
            run.landing.silenceReason = SilenceReason::nothingSaid;
            c.land(run, DictationEvent(DictationEvent::Kind::silenceOnly));
        } else {
            c.apply(DictationEvent(DictationEvent::Kind::noAudioCaptured));
        }
        c.discardSession(run);
        c.endRun(heldRun());
        return false;
    }

    run.record.peakLevel = result.peakLevel;
    const NoiseFloorEstimator& noiseFloor = run.capture.noiseFloor;
    const std::optional<double> floor = noiseFloor.floorDB();
    const double peakDB = noiseFloor.peakDB();
    c.updateRecord(run, [&](SessionMeta& meta) {
        meta.status = SessionMeta::Status::recorded;
        meta.audioDurationSeconds = result.durationSeconds;
        meta.gapMarkers = result.gapMarkers;
        if (result.droppedBuffers > 0)
            meta.droppedAudioBuffers = result.droppedBuffers;
        meta.noiseFloorDBFS = floor;
        meta.speechPeakDBFS = floor ? std::optional(peakDB) : std::nullopt;
    });

    const double separation = floor ? peakDB - *floor : 0;
    if (floor) {
        qCInfo(Log::audio()).noquote()
            << QStringLiteral("room %1dBFS, speech %2dBFS, separation %3dB%4")
                   .arg(*floor, 0, 'f', 1)
                   .arg(peakDB, 0, 'f', 1)
                   .arg(separation, 0, 'f', 1)
                   .arg(run.capture.noiseHandling ? QStringLiteral(" [experiment on]") : QString());
    }

    if (result.durationSeconds < 0.4) {
        closeSilent(SilenceReason::nothingSaid, true);
        return false;
    }
    if (floor && result.peakIsTrustworthy && result.peakLevel < 0.06f && separation < 6.0) {
        closeSilent(levelDBFS(result.peakLevel) > -100.0 ? SilenceReason::nothingSaid
                                                         : SilenceReason::noSpeech,
            true);
        return false;
    }
    if (!result.peakIsTrustworthy)
        qCInfo(Log::audio()) << "peak unmeasured — uploading rather than guessing silence";

    if (const auto evidence = SilenceVerdict::judge(result.levels, result.durationSeconds)) {
        c.updateRecord(run, [&evidence](SessionMeta& meta) {
            meta.localSilence = SessionMeta::LocalSilence { evidence->silent, evidence->floorDB,
                evidence->buffersAbove6dB, evidence->buffersAbove12dB, evidence->bufferMs };
        });
        qCInfo(Log::audio()).noquote()
            << QStringLiteral("local verdict: %1 — floor %2dBFS, %3 buffers ≥6dB, %4ms buffers")
                   .arg(
                       evidence->silent ? QStringLiteral("silent") : QStringLiteral("maybe speech"))
                   .arg(evidence->floorDB, 0, 'f', 1)
                   .arg(evidence->buffersAbove6dB)
                   .arg(evidence->bufferMs, 0, 'f', 0);
        if (evidence->silent && result.peakIsTrustworthy) {
            c.updateRecord(run, [](SessionMeta& meta) {
                meta.status = SessionMeta::Status::silent;
                meta.errorCode = QStringLiteral("localSilence");
            });
            closeSilent(SilenceReason::nothingSaid, false);
            return false;
        }
    }
    return true;
}

QCoro::Task<bool> CaptureStop::speechLikely()
{
    auto detector = host().services().transcription;
    auto detecting = detector->speechLikelihood(FileLayout::audioCAF(run().record.folder));
    const std::optional<double> probability = co_await detecting;
    if (ended())
        co_return false;
    DictationStageHost& c = host();
    c.updateRecord(
        run(), [&probability](SessionMeta& meta) { meta.speechLikelihood = probability; });
    if (probability && *probability < 0.5) {
        qCInfo(Log::audio()).noquote()
            << QStringLiteral("on-device: no speech heard (%1) — closing without upload")
                   .arg(*probability, 0, 'f', 2);
        c.updateRecord(run(), [](SessionMeta& meta) {
            meta.status = SessionMeta::Status::silent;
            meta.errorCode = QStringLiteral("noSpeechOnDevice");
        });
        closeSilent(SilenceReason::nothingSaid, false);
        co_return false;
    }
    co_return true;
}

} // namespace lumavert
