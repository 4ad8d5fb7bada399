// The capture stop and the local decision whether anything was said, before any upload.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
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

// The dictation after key-up, stage by stage: the take, whether it holds speech, the
// transcript, and from there its route, the finished text and the insertion outcome. Each stage
// ends the dictation itself when it cannot go on.
QCoro::Task<void> DictationCoordinator::runFromTake(
    SharedTask<AudioCaptureResult> stop, QUuid sessionID)
{
    QPointer<DictationCoordinator> self(this);
    const AudioCaptureResult take = co_await stop;
    if (!self)
        co_return;
    if (self->m_state.kind() == DictationState::Kind::cancelled && self->isCurrent(sessionID))
        co_return;
    self->clearPendingStop(sessionID);
    if (!self->captureStopped(take, sessionID))
        co_return;

    const auto detector = self->m_services.transcription;
    if (detector && detector->detectsSpeech() && take.peakIsTrustworthy) {
        auto judging = self->checkSpeechLikelihood(
            FileLayout::audioCAF(self->m_run->record.folder), sessionID);
        const bool speech = co_await judging;
        if (!speech || !self)
            co_return;
    }

    const std::optional<TranscriptionStart> start = self->beginTranscription(take);
    if (!start)
        co_return;
    auto transcribing = self->transcribeSession(
        take, sessionID, self->m_run->record, start->speechSeconds, start->token);
    const std::optional<TranscriptionResult> transcript = co_await transcribing;
    if (!transcript || !self)
        co_return;
    co_await self->routeTranscript(*transcript, sessionID, start->pipelineStart, start->token);
}

void DictationCoordinator::clearPendingStop(const QUuid& sessionID)
{
    if (m_pendingStop && m_pendingStop->sessionID == sessionID)
        m_pendingStop.reset();
}

bool DictationCoordinator::captureStopped(const AudioCaptureResult& result, const QUuid& sessionID)
{
    if (!isCurrent(sessionID))
        return false;
    FlowTrace::shared().markSession(
        QStringLiteral("captureStopped"), sessionID, FlowTrace::uptimeNanoseconds());
    if (m_state.kind() == DictationState::Kind::cancelled)
        return false;

    const double elapsed = m_run->record.startedAt.msecsTo(now()) / 1000.0;
    if (result.framesWritten <= 0) {
        if (elapsed < 0.8) {
            m_lastSilenceReason = SilenceReason::nothingSaid;
            apply(DictationEvent(DictationEvent::Kind::silenceOnly));
        } else {
            apply(DictationEvent(DictationEvent::Kind::noAudioCaptured));
        }
        discardSession();
        setSession(std::nullopt);
        return false;
    }

    m_run->record.peakLevel = result.peakLevel;
    const std::optional<double> floor = m_noiseFloor.floorDB();
    const double peakDB = m_noiseFloor.peakDB();
    updateRecord([&](SessionMeta& meta) {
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
                   .arg(m_noiseHandlingActive ? QStringLiteral(" [experiment on]") : QString());
    }

    auto closeSilent = [this](SilenceReason reason) {
        m_lastSilenceReason = reason;
        apply(DictationEvent(DictationEvent::Kind::silenceOnly));
        discardSession();
        setSession(std::nullopt);
    };

    if (result.durationSeconds < 0.4) {
        closeSilent(SilenceReason::nothingSaid);
        return false;
    }
    if (floor && result.peakIsTrustworthy && result.peakLevel < 0.06f && separation < 6.0) {
        closeSilent(levelDBFS(result.peakLevel) > -100.0 ? SilenceReason::nothingSaid
                                                         : SilenceReason::noSpeech);
        return false;
    }
    if (!result.peakIsTrustworthy)
        qCInfo(Log::audio()) << "peak unmeasured — uploading rather than guessing silence";

    if (const auto evidence = SilenceVerdict::judge(result.levels, result.durationSeconds)) {
        updateRecord([&evidence](SessionMeta& meta) {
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
            m_lastSilenceReason = SilenceReason::nothingSaid;
            updateRecord([](SessionMeta& meta) {
                meta.status = SessionMeta::Status::silent;
                meta.errorCode = QStringLiteral("localSilence");
            });
            apply(DictationEvent(DictationEvent::Kind::silenceOnly));
            setSession(std::nullopt);
            return false;
        }
    }
    return true;
}

QCoro::Task<bool> DictationCoordinator::checkSpeechLikelihood(QString audioPath, QUuid sessionID)
{
    QPointer<DictationCoordinator> self(this);
    auto detector = m_services.transcription;
    auto detecting = detector->speechLikelihood(audioPath);
    const std::optional<double> probability = co_await detecting;
    if (!self || !self->isCurrent(sessionID)
        || self->m_state.kind() == DictationState::Kind::cancelled)
        co_return false;
    self->updateRecord([&probability](SessionMeta& meta) { meta.speechLikelihood = probability; });
    if (probability && *probability < 0.5) {
        qCInfo(Log::audio()).noquote()
            << QStringLiteral("on-device: no speech heard (%1) — closing without upload")
                   .arg(*probability, 0, 'f', 2);
        self->m_lastSilenceReason = SilenceReason::nothingSaid;
        self->updateRecord([](SessionMeta& meta) {
            meta.status = SessionMeta::Status::silent;
            meta.errorCode = QStringLiteral("noSpeechOnDevice");
        });
        self->apply(DictationEvent(DictationEvent::Kind::silenceOnly));
        self->setSession(std::nullopt);
        co_return false;
    }
    co_return true;
}

} // namespace lumavert
