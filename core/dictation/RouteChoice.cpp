#include "core/dictation/RouteChoice.h"

#include "base/Log.h"
#include "base/Text.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FirstWithin.h"
#include "core/foundation/SnippetEngine.h"
#include "core/foundation/SnippetPick.h"
#include "core/writing/WritingToolsEngine.h"

namespace lumavert {

namespace {

const QString unchangedMessage = QStringLiteral("No changes needed — your text already says that.");
const QString tooLongMessage = QStringLiteral("That took too long, so nothing was typed.");

bool sameAsSelection(const QString& text, const std::optional<QString>& selection)
{
    return selection
        && WritingToolsEngine::collapsedText(text) == WritingToolsEngine::collapsedText(*selection);
}

} // namespace

QCoro::Task<std::optional<QString>> RouteChoice::pickSnippet(
    QString spoken, QList<Snippet> candidates)
{
    DictationStageHost& c = host();
    if (!c.services().snippets)
        co_return std::nullopt;
    const QString question = SnippetPick::prompt(spoken, candidates);
    SendContext sending(QStringLiteral("snippet"));
    sending.textWords = int(Text::whitespaceWordCount(spoken));
    const SendScope scope(run().ledger, sending);
    auto model = c.services().snippets;
    auto asking = valueWithin<std::optional<QString>>(c.clock(), 2.5,
        [model, question, spoken, scope] { return model->snippetModel(question, spoken, scope); });
    const std::optional<std::optional<QString>> answer = co_await asking;
    if (!answer || !*answer)
        co_return std::nullopt;
    co_return SnippetPick::parse(**answer, spoken, candidates);
}

QCoro::Task<AgentOutcome> RouteChoice::runAgentCommand(QString spoken, DictationContext context)
{
    DictationStageHost& c = host();
    SendContext sending(QStringLiteral("agent"));
    sending.textWords = int(Text::whitespaceWordCount(spoken));
    sending.selectionWords
        = int(Text::whitespaceWordCount(context.selectedText.value_or(QString())));
    const SendScope scope(run().ledger, sending);
    const QString folder = run().record.folder;
    auto agent = c.services().agent;
    // The loser is cancelled, and the race ends only once the command has returned.
    auto running = firstWithin<AgentOutcome>(
        c.clock(), 15.0, [agent, spoken, context, folder, scope](CancelToken stop) {
            return agent->agentCommand(spoken, context, folder, scope, stop);
        });
    std::optional<AgentOutcome> outcome = co_await running;
    if (!hostGone())
        host().attachSent(run());
    if (!outcome)
        co_return AgentOutcome { AgentOutcome::Case::failed, tooLongMessage, std::nullopt };
    co_return *outcome;
}

void RouteChoice::recordCode(const QString& code)
{
    host().updateRecord(run(), [&code](SessionMeta& meta) { meta.errorCode = code; });
}

void RouteChoice::failVoiceEdit(
    const TranscriptionResult& result, const QString& code, const QString& message)
{
    DictationStageHost& c = host();
    c.updateRecord(run(), [&](SessionMeta& meta) {
        meta.rawTranscript = result.rawTranscript;
        meta.cleanedTranscript = result.cleanedTranscript;
        meta.modelID = result.modelID;
        meta.status = SessionMeta::Status::failed;
        meta.errorCode = code;
        meta.errorMessage = message;
    });
    run().landing.voiceEditMessage = message;
    c.land(run(), DictationEvent(DictationEvent::Kind::voiceEditFailed));
    c.endRun(heldRun());
}

QCoro::Task<std::optional<TranscriptRoute>> RouteChoice::choose(TranscriptionResult& result)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    const QString spoken = result.cleanedTranscript;
    const SessionPurpose purpose = run.record.context.purpose;

    // Said a trigger, and nothing else.
    const QList<Snippet> snippets
        = c.services().snippets ? c.services().snippets->snippets() : QList<Snippet> {};
    if (const std::optional<QString> expansion = SnippetEngine::expansion(spoken, snippets)) {
        recordCode(QStringLiteral("snippet"));
        result.cleanedTranscript = *expansion;
        co_return SnippetText {};
    }

    // Mentioned snippets inside a longer dictation; the model says whether one was asked for.
    if (purpose != SessionPurpose::agent && c.services().snippets) {
        const QList<Snippet> candidates = SnippetPick::candidates(spoken, snippets);
        if (!candidates.isEmpty()) {
            auto picking = pickSnippet(spoken, candidates);
            const std::optional<QString> picked = co_await picking;
            if (ended())
                co_return std::nullopt;
            if (picked) {
                recordCode(QStringLiteral("snippet"));
                result.cleanedTranscript = *picked;
                co_return SnippetText {};
            }
        }
    }

    if (purpose != SessionPurpose::agent)
        co_return PlainDictation {};

    // The transcription already made the edit the user spoke.
    if (result.intent == QStringLiteral("edit")) {
        if (sameAsSelection(spoken, run.record.context.selectedText)) {
            failVoiceEdit(result, QStringLiteral("agent_unchanged"), unchangedMessage);
            co_return std::nullopt;
        }
        recordCode(QStringLiteral("agent_edit"));
        co_return VoiceEdit {};
    }

    if (!c.services().agent)
        co_return PlainDictation {};

    const DictationContext context = run.record.context;
    auto running = runAgentCommand(spoken, context);
    const AgentOutcome outcome = co_await running;
    if (ended() || host().state() != DictationState::transcribing())
        co_return std::nullopt;

    switch (outcome.kind) {
    case AgentOutcome::Case::edit:
        if (sameAsSelection(outcome.text, context.selectedText)) {
            failVoiceEdit(result, QStringLiteral("agent_unchanged"), unchangedMessage);
            co_return std::nullopt;
        }
        recordCode(QStringLiteral("agent_edit"));
        result.cleanedTranscript = outcome.text;
        co_return VoiceEdit {};
    case AgentOutcome::Case::pastedEdit:
        run.record.context.pasteOnly = true;
        recordCode(QStringLiteral("agent_edit"));
        result.cleanedTranscript = outcome.text;
        co_return VoiceEdit { true };
    case AgentOutcome::Case::write:
        recordCode(QStringLiteral("agent_write"));
        result.cleanedTranscript = outcome.text;
        co_return AgentReply { spoken, outcome.replyingTo };
    case AgentOutcome::Case::command:
        run.record.context.terminal = true;
        recordCode(QStringLiteral("agent_write"));
        result.cleanedTranscript = outcome.text;
        co_return AgentReply { spoken, std::nullopt };
    case AgentOutcome::Case::failed:
        failVoiceEdit(result, QStringLiteral("agent_failed"), outcome.text);
        co_return std::nullopt;
    case AgentOutcome::Case::answered:
        co_return AgentAnswer {};
    }
    co_return PlainDictation {};
}

} // namespace lumavert
