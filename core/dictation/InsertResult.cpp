// The last step of a dictation that produced text: insertion, record and outcome.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"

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

QCoro::Task<void> DictationCoordinator::insertResult(
    QString text, QDateTime pipelineStart, bool agentReply)
{
    QPointer<DictationCoordinator> self(this);
    // A dictation that was cancelled or already ended in the meantime types nothing.
    if (!apply(DictationEvent(DictationEvent::Kind::transcriptReady))) {
        qCInfo(Log::insertion()) << "insertion skipped — the dictation is no longer transcribing";
        co_return;
    }
    const DictationContext context = m_run ? m_run->record.context : DictationContext {};
    auto insertion = m_services.insertion;
    const InsertionOutcome outcome = co_await insertion->insert(text, context);
    if (!self)
        co_return;
    const double seconds = pipelineStart.msecsTo(self->now()) / 1000.0;
    const InsertionEnding ending = endingOf(outcome);
    self->updateRecord([&](SessionMeta& meta) {
        meta.status = ending.status;
        meta.pipelineSeconds = seconds;
    });
    if (outcome == InsertionOutcome::inserted && agentReply && self->m_run
        && self->m_run->record.context.purpose == SessionPurpose::agent
        && !self->m_run->record.context.terminal)
        emit self->agentWrote(text, self->m_run->record.context);
    self->apply(DictationEvent(ending.event));
    self->m_lastResult = text;
    emit self->lastResultChanged();
    self->setSession(std::nullopt);
}

} // namespace lumavert
