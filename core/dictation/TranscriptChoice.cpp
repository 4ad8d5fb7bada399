// One transcript for a take: the live result when it is usable, plausible and complete; else the
// upload, with a word-for-word retry of an implausible transcript.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/dictation/VerbatimRetry.h"
#include "core/finishing/TranscriptSanity.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FileLayout.h"

namespace lumavert {

namespace {

const QString accountSource = QStringLiteral("account");

QString interimOf(const std::shared_ptr<DictationRun>& run)
{
    return run ? run->lastInterim : QString();
}

} // namespace

std::optional<TranscriptionResult> DictationCoordinator::verifyRetry(
    const TranscriptionResult& first, const TranscriptionResult& retry, double speechSeconds)
{
    const VerbatimRetry::Settlement settled = VerbatimRetry::settle(first, retry, speechSeconds);
    updateRecord(
        [&settled](SessionMeta& meta) { meta.sanity = VerbatimRetry::word(settled.verdict); });
    return settled.result;
}

std::optional<DictationCoordinator::TranscriptionStart> DictationCoordinator::beginTranscription(
    const AudioCaptureResult& result)
{
    apply(DictationEvent(DictationEvent::Kind::audioFinalized));
    const QDateTime pipelineStart = now();
    const double speech = TranscriptSanity::speechSeconds(result.levels, result.durationSeconds);
    if (!m_run)
        return std::nullopt;
    m_run->record.speechSeconds = speech;
    m_run->record.finalizeStartedAt = pipelineStart;
    CancelToken token;
    m_run->inFlight = token;
    return TranscriptionStart { pipelineStart, speech, token };
}

QCoro::Task<QStringList> DictationCoordinator::hintWords(
    std::optional<SharedTask<QStringList>> hints, CancelToken token)
{
    if (!hints)
        co_return QStringList {};
    auto waiting = valueWithin<QStringList>(
        clock(), 0.2, [hints] { return hints->get(); }, token);
    auto words = co_await waiting;
    co_return words.value_or(QStringList {});
}

QCoro::Task<std::optional<TranscriptionResult>> DictationCoordinator::transcribeSession(
    AudioCaptureResult result, QUuid sessionID, Session session, double speechSeconds,
    CancelToken token)
{
    QPointer<DictationCoordinator> self(this);
    // What belongs to this dictation is taken now, while it is the running one.
    const std::optional<SharedTask<QStringList>> hintsTask = m_run->hints;
    const std::shared_ptr<SendLedger> ledger = m_run->ledger;
    const bool onAccount = session.context.aiSource == accountSource;
    const QString cleanedFormat = QStringLiteral("%1").arg(speechSeconds, 0, 'f', 1);
    auto logUnusable = [] {
        qCInfo(Log::transcription()) << "live result unusable — uploading the recording instead";
    };

    std::optional<TranscriptionResult> implausibleLive;
    std::optional<TranscriptionResult> droppedLive;

    // The live attempt.
    if (m_run->liveActive && m_run->live) {
        std::shared_ptr<LiveTranscribing> live = m_run->live;
        const std::optional<TranscriptionResult> heard
            = co_await live->finish(6.0, result.framesWritten);
        if (!self || token.isCancelled())
            co_return std::nullopt;
        if (!heard) {
            logUnusable();
        } else if (!onAccount
            && !TranscriptSanity::plausible(heard->cleanedTranscript, speechSeconds)) {
            qCCritical(Log::transcription()).noquote()
                << QStringLiteral("live result implausible for %1s of speech — re-transcribing "
                                  "word for word")
                       .arg(cleanedFormat);
            implausibleLive = heard;
            logUnusable();
        } else if (TranscriptSanity::droppedSpeech(
                       heard->cleanedTranscript, result.levels, result.durationSeconds)) {
            qCCritical(Log::transcription()).noquote()
                << QStringLiteral("live result too short for %1s of speech — uploading the whole "
                                  "recording")
                       .arg(cleanedFormat);
            droppedLive = heard;
            logUnusable();
        } else {
            const QList<TranscriptDiff::Segment> segments
                = TranscriptDiff::segments(interimOf(self->m_run), heard->cleanedTranscript);
            const bool anyCut = std::any_of(segments.begin(), segments.end(),
                [](const auto& segment) { return segment.isCut; });
            const bool planned
                = FinishingPlan::make(heard->cleanedTranscript, session.context).has_value();
            self->setCorrectionSegments(
                anyCut && !planned ? segments : QList<TranscriptDiff::Segment> {});
            self->setPartialTranscript(heard->cleanedTranscript);
            self->setCorrectedTranscript(heard->cleanedTranscript);
            co_return *heard;
        }
    }

    // The upload.
    const QStringList hints = co_await hintWords(hintsTask, token);
    if (!self || token.isCancelled())
        co_return std::nullopt;
    DictationContext request = session.context;
    request.hints = hints;
    request.forceVerbatim = implausibleLive.has_value();
    const QString audio = FileLayout::audioCAF(session.folder);
    auto transcription = m_services.transcription;

    auto uploading = transcription->transcribe(
        audio, result.durationSeconds, request, SendScope(ledger), token);
    TranscriptionOutcome uploaded = co_await uploading;
    if (!self)
        co_return std::nullopt;
    if (!uploaded) {
        self->attachSent(sessionID);
        if (!token.isCancelled())
            co_await self->handleTranscriptionFailure(uploaded.error(), sessionID);
        co_return std::nullopt;
    }
    if (token.isCancelled())
        co_return std::nullopt;

    TranscriptionResult transcript = *uploaded;
    std::optional<TranscriptionResult> flagged;
    std::optional<TranscriptionResult> retry;
    if (implausibleLive) {
        flagged = implausibleLive;
        retry = *uploaded;
    } else if (!onAccount
        && !TranscriptSanity::plausible(uploaded->cleanedTranscript, speechSeconds)) {
        qCCritical(Log::transcription()).noquote()
            << QStringLiteral("transcript implausible for %1s of speech — re-transcribing word "
                              "for word")
                   .arg(cleanedFormat);
        const WritingMode mode = session.context.writingMode.value_or(settings().writingMode());
        flagged = *uploaded;
        if (mode == WritingMode::exact) {
            retry = *uploaded;
        } else {
            request.forceVerbatim = true;
            auto retrying = transcription->transcribe(
                audio, result.durationSeconds, request, SendScope(ledger), token);
            TranscriptionOutcome again = co_await retrying;
            if (!self)
                co_return std::nullopt;
            if (!again) {
                self->attachSent(sessionID);
                if (!token.isCancelled())
                    co_await self->handleTranscriptionFailure(again.error(), sessionID);
                co_return std::nullopt;
            }
            if (token.isCancelled())
                co_return std::nullopt;
            retry = *again;
        }
    }

    self->attachSent(sessionID);
    if (flagged) {
        const auto settled = self->verifyRetry(*flagged, *retry, speechSeconds);
        if (!settled) {
            self->attachSent(sessionID);
            const TranscriptionFailure implausible(TranscriptionError::implausible());
            if (!token.isCancelled())
                co_await self->handleTranscriptionFailure(implausible, sessionID);
            co_return std::nullopt;
        }
        transcript = *settled;
    }

    if (droppedLive) {
        const bool keepLive = TranscriptSanity::syllableEstimate(droppedLive->cleanedTranscript)
            > TranscriptSanity::syllableEstimate(transcript.cleanedTranscript);
        if (keepLive)
            transcript = *droppedLive;
        self->updateRecord([keepLive](SessionMeta& meta) {
            meta.sanity
                = keepLive ? QStringLiteral("liveDroppedKept") : QStringLiteral("liveDropped");
        });
    }

    co_return transcript;
}

} // namespace lumavert
