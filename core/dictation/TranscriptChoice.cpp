#include "core/dictation/TranscriptChoice.h"

#include "core/dictation/FailedTranscription.h"

#include "base/Log.h"
#include "core/dictation/VerbatimRetry.h"
#include "core/finishing/TranscriptSanity.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FileLayout.h"

namespace lumavert {

namespace {

const QString accountSource = QStringLiteral("account");

} // namespace

std::optional<TranscriptionResult> TranscriptChoice::verifyRetry(
    const TranscriptionResult& first, const TranscriptionResult& retry, double speechSeconds)
{
    const VerbatimRetry::Settlement settled = VerbatimRetry::settle(first, retry, speechSeconds);
    host().updateRecord(run(),
        [&settled](SessionMeta& meta) { meta.sanity = VerbatimRetry::word(settled.verdict); });
    return settled.result;
}

QCoro::Task<QStringList> TranscriptChoice::hintWords()
{
    if (!run().hints)
        co_return QStringList {};
    const SharedTask<QStringList> hints = *run().hints;
    auto waiting = valueWithin<QStringList>(
        host().clock(), 0.2, [hints] { return hints.get(); }, run().token);
    auto words = co_await waiting;
    co_return words.value_or(QStringList {});
}

QCoro::Task<void> TranscriptChoice::fail(TranscriptionFailure failure)
{
    host().attachSent(run());
    if (ended())
        co_return;
    FailedTranscription failing(host(), heldRun());
    co_await failing.end(std::move(failure));
}

QCoro::Task<std::optional<TranscriptionResult>> TranscriptChoice::transcript(
    AudioCaptureResult result)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    c.apply(DictationEvent(DictationEvent::Kind::audioFinalized));
    const double speechSeconds
        = TranscriptSanity::speechSeconds(result.levels, result.durationSeconds);
    run.record.speechSeconds = speechSeconds;
    run.record.finalizeStartedAt = c.now();
    const DictationRun::Record session = run.record;
    const CancelToken token = run.token;

    const std::shared_ptr<SendLedger> ledger = run.ledger;
    const bool onAccount = session.context.aiSource == accountSource;
    const QString cleanedFormat = QStringLiteral("%1").arg(speechSeconds, 0, 'f', 1);
    auto logUnusable = [] {
        qCInfo(Log::transcription()) << "live result unusable — uploading the recording instead";
    };

    std::optional<TranscriptionResult> implausibleLive;
    std::optional<TranscriptionResult> droppedLive;

    // The live attempt.
    if (run.liveActive && run.live) {
        std::shared_ptr<LiveTranscribing> live = run.live;
        const std::optional<TranscriptionResult> heard
            = co_await live->finish(6.0, result.framesWritten);
        if (ended())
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
                = TranscriptDiff::segments(run.lastInterim, heard->cleanedTranscript);
            const bool anyCut = std::any_of(segments.begin(), segments.end(),
                [](const auto& segment) { return segment.isCut; });
            const bool planned
                = FinishingPlan::make(heard->cleanedTranscript, session.context).has_value();
            c.setCorrectionSegments(
                anyCut && !planned ? segments : QList<TranscriptDiff::Segment> {});
            c.setPartialTranscript(heard->cleanedTranscript);
            c.setCorrectedTranscript(heard->cleanedTranscript);
            co_return *heard;
        }
    }

    // The upload.
    const QStringList hints = co_await hintWords();
    if (ended())
        co_return std::nullopt;
    DictationContext request = session.context;
    request.hints = hints;
    request.forceVerbatim = implausibleLive.has_value();
    const QString audio = FileLayout::audioCAF(session.folder);
    auto transcription = c.services().transcription;

    auto uploading = transcription->transcribe(
        audio, result.durationSeconds, request, SendScope(ledger), token);
    TranscriptionOutcome uploaded = co_await uploading;
    if (hostGone())
        co_return std::nullopt;
    if (!uploaded) {
        co_await fail(uploaded.error());
        co_return std::nullopt;
    }
    if (ended())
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
        const WritingMode mode
            = session.context.writingMode.value_or(host().settings().writingMode());
        flagged = *uploaded;
        if (mode == WritingMode::exact) {
            retry = *uploaded;
        } else {
            request.forceVerbatim = true;
            auto retrying = transcription->transcribe(
                audio, result.durationSeconds, request, SendScope(ledger), token);
            TranscriptionOutcome again = co_await retrying;
            if (hostGone())
                co_return std::nullopt;
            if (!again) {
                co_await fail(again.error());
                co_return std::nullopt;
            }
            if (ended())
                co_return std::nullopt;
            retry = *again;
        }
    }

    host().attachSent(run);
    if (flagged) {
        const auto settled = verifyRetry(*flagged, *retry, speechSeconds);
        if (!settled) {
            co_await fail(TranscriptionFailure(TranscriptionError::implausible()));
            co_return std::nullopt;
        }
        transcript = *settled;
    }

    if (droppedLive) {
        const bool keepLive = TranscriptSanity::syllableEstimate(droppedLive->cleanedTranscript)
            > TranscriptSanity::syllableEstimate(transcript.cleanedTranscript);
        if (keepLive)
            transcript = *droppedLive;
        host().updateRecord(run, [keepLive](SessionMeta& meta) {
            meta.sanity
                = keepLive ? QStringLiteral("liveDroppedKept") : QStringLiteral("liveDropped");
        });
    }

    co_return transcript;
}

} // namespace lumavert
