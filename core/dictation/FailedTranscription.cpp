#include "core/dictation/FailedTranscription.h"

#include "core/dictation/OfflineTyping.h"

#include "base/Log.h"
#include "core/dictation/SilenceVerdict.h"

namespace lumavert {

namespace {

struct MappedFailure
{
    QString code;
    std::optional<QString> message;
    DictationFailure failure;
};

MappedFailure mapFailure(const TranscriptionFailure& failure)
{
    const auto* error = std::get_if<TranscriptionError>(&failure);
    if (!error) {
        if (std::get<OtherTranscriptionFailure>(failure).diskFull)
            return { QStringLiteral("disk_full"), std::nullopt, DictationFailure::storage };
        return { QStringLiteral("unknown"), std::nullopt, DictationFailure::network };
    }
    using Case = TranscriptionError::Case;
    switch (error->kind()) {
    case Case::network:
        return { QStringLiteral("network"), std::nullopt, DictationFailure::network };
    case Case::badRequest:
        return { QStringLiteral("bad_request"), error->message(), DictationFailure::badRequest };
    case Case::modelUnavailable:
        return { QStringLiteral("model"),
            error->detail().value_or(
                QStringLiteral("model ") + error->model() + QStringLiteral(" not accessible")),
            DictationFailure::modelAccess };
    case Case::offline:
        return { QStringLiteral("offline"), std::nullopt, DictationFailure::network };
    case Case::auth:
        return { QStringLiteral("auth"), std::nullopt, DictationFailure::auth };
    case Case::rateLimitedDaily:
        return { QStringLiteral("quota"), std::nullopt, DictationFailure::quotaExhausted };
    case Case::rateLimitedTransient:
        return { QStringLiteral("rate_limit"), std::nullopt, DictationFailure::rateLimited };
    case Case::timeout:
        return { QStringLiteral("timeout"), std::nullopt, DictationFailure::timeout };
    case Case::emptyTranscript:
        return { QStringLiteral("empty"), std::nullopt, DictationFailure::validation };
    case Case::safetyBlocked:
        return { QStringLiteral("safety"), std::nullopt, DictationFailure::safetyBlocked };
    case Case::implausible:
        return { QStringLiteral("implausible"), std::nullopt, DictationFailure::validation };
    case Case::signedOut:
        return { QStringLiteral("signed_out"), std::nullopt, DictationFailure::signedOut };
    }
    return { QStringLiteral("unknown"), std::nullopt, DictationFailure::network };
}

bool isCase(const TranscriptionFailure& failure, TranscriptionError::Case kind)
{
    const auto* error = std::get_if<TranscriptionError>(&failure);
    return error && error->kind() == kind;
}

} // namespace

void FailedTranscription::endSilent(SilenceReason reason, bool discard)
{
    DictationStageHost& c = host();
    run().landing.silenceReason = reason;
    c.land(run(), DictationEvent(DictationEvent::Kind::silenceOnly));
    if (discard)
        c.discardSession(run());
    c.endRun(heldRun());
}

QCoro::Task<void> FailedTranscription::end(TranscriptionFailure failure)
{
    if (ended())
        co_return;
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    using Case = TranscriptionError::Case;

    if (isCase(failure, Case::emptyTranscript)) {
        const float peak = run.record.peakLevel;
        const auto duration = run.record.meta.audioDurationSeconds;
        const bool isShort = !duration || *duration < 0.6;
        const NoiseFloorEstimator& noiseFloor = run.capture.noiseFloor;
        const std::optional<double> floor = noiseFloor.floorDB();
        const std::optional<double> snr = noiseFloor.measuredSNR();
        const std::optional<int> loud = noiseFloor.samplesAboveFloor(12.0);
        if (floor && snr && *snr >= 8.0 && loud && *loud <= 2) {
            endSilent(SilenceReason::nothingSaid, true);
            co_return;
        }
        if (peak < 0.06f || isShort) {
            const bool heard = peak > 0 && SilenceVerdict::levelToDBFS(peak) > -100.0;
            endSilent(heard ? SilenceReason::nothingSaid : SilenceReason::noSpeech, true);
            co_return;
        }
        if (run.capture.noiseHandling && floor && snr && *snr < 8.0) {
            qCInfo(Log::audio()).noquote()
                << QStringLiteral("empty transcript with only %1dB above the room — no speech, "
                                  "not a failure")
                       .arg(*snr, 0, 'f', 1);
            c.updateRecord(run, [](SessionMeta& meta) {
                meta.status = SessionMeta::Status::failed;
                meta.errorCode = QStringLiteral("tooNoisy");
            });
            endSilent(SilenceReason::tooNoisy, false);
            co_return;
        }
    }

    const SessionPurpose purpose = run.record.context.purpose;
    if (purpose != SessionPurpose::dictation) {
        const bool offline = isCase(failure, Case::offline);
        c.updateRecord(run, [&](SessionMeta& meta) {
            meta.status = SessionMeta::Status::failed;
            meta.errorCode = toRaw(purpose)
                + (offline ? QStringLiteral("_offline") : QStringLiteral("_failed"));
        });
        c.dropHandBack();
        c.answerRequest(run, std::nullopt);
        c.apply(DictationEvent::transcriptFailed(
            offline ? DictationFailure::network : mapFailure(failure).failure));
        c.endRun(heldRun());
        co_return;
    }

    // Offline: typed from the recording on this computer when it can be, else kept with its
    // recording for the retry queue.
    if (isCase(failure, Case::offline)) {
        OfflineTyping typing(c, heldRun());
        const bool settled = co_await typing.type();
        if (settled || ended())
            co_return;
        DictationStageHost& owner = host();
        owner.updateRecord(run, [](SessionMeta& meta) {
            meta.status = SessionMeta::Status::queuedForRetry;
            meta.errorCode = QStringLiteral("offline");
        });
        owner.land(run, DictationEvent(DictationEvent::Kind::queuedForRetry));
        owner.endRun(heldRun());
        co_return;
    }

    const MappedFailure mapped = mapFailure(failure);
    qCInfo(Log::transcription()).noquote()
        << QStringLiteral("transcription failed: %1").arg(describeForLog(failure));
    c.updateRecord(run, [&mapped](SessionMeta& meta) {
        meta.status = SessionMeta::Status::failed;
        meta.errorCode = mapped.code;
        meta.errorMessage = mapped.message;
    });
    c.apply(DictationEvent::transcriptFailed(mapped.failure));
    c.endRun(heldRun());
}

} // namespace lumavert
