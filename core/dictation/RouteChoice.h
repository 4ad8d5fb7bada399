#pragma once

#include "base/DictationContext.h"
#include "base/TranscriptionResult.h"
#include "core/agent/AgentRoute.h"
#include "core/dictation/DictationStage.h"
#include "core/dictation/TranscriptRoute.h"
#include "core/foundation/Snippet.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// A saved snippet, a voice edit of the selection or the agent's work in place of the spoken
// text. A voice edit that cannot be made ends the dictation here.
class RouteChoice : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // Leaves the text to go on with in `result`; none when the dictation ended.
    QCoro::Task<std::optional<TranscriptRoute>> choose(TranscriptionResult& result);

private:
    QCoro::Task<std::optional<QString>> pickSnippet(QString spoken, QList<Snippet> candidates);
    QCoro::Task<AgentOutcome> runAgentCommand(QString spoken, DictationContext context);
    void failVoiceEdit(
        const TranscriptionResult& result, const QString& code, const QString& message);
    void recordCode(const QString& code);
};

} // namespace lumavert
