// What a transcript is for, and what text goes into the focused application.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/base/ReplacementEngine.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FlowTrace.h"
#include "core/history/ChatStyleInference.h"

namespace lumavert {

namespace {

bool isTranscriptOnly(SessionPurpose purpose)
{
    return purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction;
}

} // namespace

void DictationCoordinator::resetLastResult()
{
    m_lastRoute.reset();
    m_lastVoiceEditMessage.reset();
    m_lastFinish.reset();
    m_lastWasAsk = false;
    m_lastSpokenText.reset();
    m_lastTranslatedTo.reset();
    m_lastInsertNote.reset();
}

QCoro::Task<void> DictationCoordinator::routeTranscript(
    TranscriptionResult result, QUuid sessionID, QDateTime pipelineStart, CancelToken token)
{
    QPointer<DictationCoordinator> self(this);
    auto stillCurrent = [&] { return self && self->isCurrent(sessionID) && !token.isCancelled(); };
    if (!stillCurrent())
        co_return;
    resetLastResult();

    // Which of the user's replacement rules shaped the words, for the history; the transcript
    // already carries them.
    const QList<ReplacementEngine::Rule> fired
        = ReplacementEngine::fired(settings().replacementRules(), result.rawTranscript);
    if (!fired.isEmpty()) {
        QStringList applied;
        for (const ReplacementEngine::Rule& rule : fired)
            applied << rule.wrong + QStringLiteral(" → ") + rule.right;
        updateRecord([&](SessionMeta& meta) { meta.appliedRules = applied; });
    }

    const QString spoken = result.cleanedTranscript;
    const SessionPurpose purpose = m_run->record.context.purpose;

    if (isTranscriptOnly(purpose)) {
        const QString folder = m_run->record.folder;
        m_pendingHandBack.reset();
        updateRecord([&](SessionMeta& meta) {
            meta.rawTranscript = result.rawTranscript;
            meta.cleanedTranscript = result.cleanedTranscript;
            meta.modelID = result.modelID;
            meta.errorCode = toRaw(purpose);
            meta.status = SessionMeta::Status::inserted;
        });
        apply(DictationEvent(DictationEvent::Kind::transcriptReady));
        m_lastWasAsk = true;
        apply(DictationEvent(DictationEvent::Kind::inserted));
        setSession(std::nullopt);
        if (purpose == SessionPurpose::instruction)
            emit instructionAnswered(spoken);
        else if (purpose == SessionPurpose::reply)
            emit replyAnswered(spoken);
        else if (purpose == SessionPurpose::ask)
            emit askAnswered(spoken, sessionID, folder);
        co_return;
    }

    auto choosing = chooseRoute(result, sessionID, token);
    const std::optional<TranscriptRoute> route = co_await choosing;
    if (!route || !stillCurrent())
        co_return;
    m_lastRoute = *route;
    if (const auto* reply = std::get_if<AgentReply>(&*route))
        m_lastSpokenText = reply->spoken;

    if (std::holds_alternative<AgentAnswer>(*route)) {
        updateRecord([&](SessionMeta& meta) {
            meta.rawTranscript = result.rawTranscript;
            meta.cleanedTranscript = result.cleanedTranscript;
            meta.modelID = result.modelID;
            meta.errorCode = QStringLiteral("agent_answer");
            meta.status = SessionMeta::Status::inserted;
        });
        apply(DictationEvent(DictationEvent::Kind::transcriptReady));
        m_lastWasAsk = true;
        apply(DictationEvent(DictationEvent::Kind::inserted));
        setSession(std::nullopt);
        co_return;
    }

    const bool plain = std::holds_alternative<PlainDictation>(*route);
    auto plainDictation = [&] {
        return plain && m_run && m_run->record.context.purpose == SessionPurpose::dictation;
    };

    // Word fix.
    if (plainDictation() && m_services.finishing
        && m_services.finishing->wordFixNeeded(result.cleanedTranscript)) {
        FlowTrace::shared().mark(QStringLiteral("wordFixStart"), FlowTrace::uptimeNanoseconds());
        auto fix = m_services.finishing;
        const QString text = result.cleanedTranscript;
        auto fixing = valueWithin<std::optional<QString>>(
            clock(), 3.5, [fix, text] { return fix->wordFix(text); }, token);
        auto fixed = co_await fixing;
        if (fixed && *fixed)
            result.cleanedTranscript = **fixed;
        FlowTrace::shared().mark(QStringLiteral("wordFixEnd"), FlowTrace::uptimeNanoseconds());
        if (!stillCurrent())
            co_return;
    }

    // Samples of the user's writing in the target.
    if (plainDictation() && m_run->styleSample) {
        auto sampleTask = *m_run->styleSample;
        auto sampling = valueWithin<QStringList>(
            clock(), 0.3, [sampleTask] { return sampleTask.get(); }, token);
        auto samples = co_await sampling;
        if (!stillCurrent())
            co_return;
        m_run->record.context.styleSample = samples.value_or(QStringList {});
        if (const auto style
            = ConversationStyle::inferredStyle(m_run->record.context.styleSample)) {
            m_run->record.context.style = *style;
            const QString name = rawValue(*style);
            updateRecord([&name](SessionMeta& meta) { meta.matchedStyle = name; });
        }
    }

    // The language to write in.
    if (plainDictation() && !m_run->record.context.outputLanguage
        && settings().matchChatLanguage()) {
        auto deciding = decideLanguage(result.cleanedTranscript);
        co_await deciding;
        if (!stillCurrent())
            co_return;
    }

    // Finishing.
    if (plain && m_run) {
        auto finishing = finishTranscript(result, m_run->record.context, sessionID, token);
        const std::optional<FinishedText> finished = co_await finishing;
        if (!finished || !stillCurrent())
            co_return;
        if (finished->finish) {
            result.modelID += QStringLiteral("+finish:") + *finished->finish;
            m_lastFinish = finished->finish;
            m_lastSpokenText = finished->spoken;
            m_lastTranslatedTo = finished->translatedTo;
        }
        if (finished->note)
            m_lastInsertNote = finished->note;
        result.cleanedTranscript = localTouches(finished->text, m_run->record.context);
    }

    updateRecord([&](SessionMeta& meta) {
        meta.rawTranscript = result.rawTranscript;
        meta.cleanedTranscript = result.cleanedTranscript;
        meta.modelID = result.modelID;
        meta.status = SessionMeta::Status::transcribing;
    });

    if (m_run && m_run->record.context.purpose == SessionPurpose::dictation
        && !m_run->record.context.selectedText.value_or(QString()).trimmed().isEmpty())
        emit typedOverSelection(spoken);

    co_await insertResult(
        result.cleanedTranscript, pipelineStart, std::holds_alternative<AgentReply>(*route));
}

} // namespace lumavert
