#include "core/dictation/TranscriptRouting.h"

#include "base/ReplacementEngine.h"
#include "core/dictation/RouteChoice.h"

namespace lumavert {

namespace {

bool isTranscriptOnly(SessionPurpose purpose)
{
    return purpose == SessionPurpose::ask || purpose == SessionPurpose::reply
        || purpose == SessionPurpose::instruction;
}

} // namespace

QCoro::Task<std::optional<TranscriptRoute>> TranscriptRouting::route(TranscriptionResult& result)
{
    if (ended())
        co_return std::nullopt;
    DictationStageHost& c = host();
    recordAppliedRules(result);

    if (isTranscriptOnly(run().record.context.purpose)) {
        answerRequest(result);
        co_return std::nullopt;
    }

    RouteChoice choosing(c, heldRun());
    const std::optional<TranscriptRoute> route = co_await choosing.choose(result);
    if (!route || ended())
        co_return std::nullopt;
    run().landing.route = *route;
    if (const auto* reply = std::get_if<AgentReply>(&*route))
        run().landing.spoken = reply->spoken;

    if (std::holds_alternative<AgentAnswer>(*route)) {
        endAnswered(result);
        co_return std::nullopt;
    }
    co_return route;
}

// Which of the user's replacement rules shaped the words, for the history; the transcript
// already carries them.
void TranscriptRouting::recordAppliedRules(const TranscriptionResult& result)
{
    DictationStageHost& c = host();
    const QList<ReplacementEngine::Rule> fired
        = ReplacementEngine::fired(c.settings().replacementRules(), result.rawTranscript);
    if (fired.isEmpty())
        return;
    QStringList applied;
    for (const ReplacementEngine::Rule& rule : fired)
        applied << rule.wrong + QStringLiteral(" → ") + rule.right;
    c.updateRecord(run(), [&](SessionMeta& meta) { meta.appliedRules = applied; });
}

void TranscriptRouting::answerRequest(const TranscriptionResult& result)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    const SessionPurpose purpose = run.record.context.purpose;
    const QString spoken = result.cleanedTranscript;
    c.dropHandBack();
    c.updateRecord(run, [&](SessionMeta& meta) {
        meta.rawTranscript = result.rawTranscript;
        meta.cleanedTranscript = result.cleanedTranscript;
        meta.modelID = result.modelID;
        meta.errorCode = toRaw(purpose);
        meta.status = SessionMeta::Status::inserted;
    });
    c.apply(DictationEvent(DictationEvent::Kind::transcriptReady));
    run.landing.answered = true;
    c.land(run, DictationEvent(DictationEvent::Kind::inserted));
    c.endRun(heldRun());
    c.answerRequest(run, spoken);
}

void TranscriptRouting::endAnswered(const TranscriptionResult& result)
{
    DictationStageHost& c = host();
    c.updateRecord(run(), [&](SessionMeta& meta) {
        meta.rawTranscript = result.rawTranscript;
        meta.cleanedTranscript = result.cleanedTranscript;
        meta.modelID = result.modelID;
        meta.errorCode = QStringLiteral("agent_answer");
        meta.status = SessionMeta::Status::inserted;
    });
    c.apply(DictationEvent(DictationEvent::Kind::transcriptReady));
    run().landing.answered = true;
    c.land(run(), DictationEvent(DictationEvent::Kind::inserted));
    c.endRun(heldRun());
}

} // namespace lumavert
