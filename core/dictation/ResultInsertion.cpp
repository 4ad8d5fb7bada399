#include "core/dictation/ResultInsertion.h"

#include "base/Log.h"
#include "core/input/PasteKeys.h"

namespace lumavert {

namespace {

struct InsertionEnding
{
    SessionMeta::Status status;
    DictationEvent::Kind event;
};

InsertionEnding endingOf(InsertionOutcome outcome)
{
    switch (outcome) {
    case InsertionOutcome::inserted:
        return { SessionMeta::Status::inserted, DictationEvent::Kind::inserted };
    case InsertionOutcome::frontmostChanged:
        return { SessionMeta::Status::awaitingChip,
            DictationEvent::Kind::frontmostChangedAwaitingChip };
    case InsertionOutcome::fellBackToClipboard:
        return { SessionMeta::Status::copiedToClipboard,
            DictationEvent::Kind::insertionFellBackToClipboard };
    case InsertionOutcome::blockedSecureField:
        return { SessionMeta::Status::heldSecure, DictationEvent::Kind::insertionBlockedSecure };
    }
    return { SessionMeta::Status::inserted, DictationEvent::Kind::inserted };
}

} // namespace

QCoro::Task<void> ResultInsertion::insert(TranscriptionResult heard, TranscriptionResult routed,
    FinishedText finished, TranscriptRoute route)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    if (finished.finish)
        routed.modelID += QStringLiteral("+finish:") + *finished.finish;
    c.updateRecord(run, [&](SessionMeta& meta) {
        meta.rawTranscript = routed.rawTranscript;
        meta.cleanedTranscript = finished.text;
        meta.modelID = routed.modelID;
        meta.status = SessionMeta::Status::transcribing;
    });

    if (run.record.context.purpose == SessionPurpose::dictation
        && !run.record.context.selectedText.value_or(QString()).trimmed().isEmpty())
        c.tellTypedOverSelection(heard.cleanedTranscript);

    co_await insertText(finished.text, std::holds_alternative<AgentReply>(route));
}

QCoro::Task<void> ResultInsertion::insertText(QString text, bool agentReply)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    // A dictation that was cancelled or already ended in the meantime types nothing.
    if (ended() || !c.apply(DictationEvent(DictationEvent::Kind::transcriptReady))) {
        qCInfo(Log::insertion()) << "insertion skipped — the dictation is no longer transcribing";
        co_return;
    }
    // In the file before the insertion starts: an insertion that holds the main thread and is
    // then killed leaves a transcript the next launch recovers without a second upload. Its
    // flush does not hold the insertion up: the audio and the record before it are on the disk
    // already, so a power cut meanwhile leaves a session the next launch transcribes again.
    run.record.meta.writeThenFlush(run.record.folder);
    qCDebug(Log::insertion()) << "record written before the insertion";
    const QDateTime pipelineStart = run.record.finalizeStartedAt.value_or(c.now());
    const DictationContext context = run.record.context;
    auto insertion = c.services().insertion;
    const InsertionOutcome outcome = co_await insertion->insert(text, context);
    if (hostGone())
        co_return;
    DictationStageHost& owner = host();
    const double seconds = pipelineStart.msecsTo(owner.now()) / 1000.0;
    const InsertionEnding ending = endingOf(outcome);
    owner.updateRecord(run, [&](SessionMeta& meta) {
        meta.status = ending.status;
        meta.pipelineSeconds = seconds;
    });
    if (outcome == InsertionOutcome::inserted && agentReply && !run.ended()
        && run.record.context.purpose == SessionPurpose::agent && !run.record.context.terminal)
        owner.tellAgentWrote(text, run.record.context);
    run.landing.text = text;
    run.landing.folder = run.record.folder;
    run.landing.pasteKeys = PasteKeys::of(context.targetAppBundleID, context.terminal);
    owner.land(run, DictationEvent(ending.event));
    owner.setLastResult(text);
    owner.endRun(heldRun());
}

} // namespace lumavert
