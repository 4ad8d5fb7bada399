#include "app/dictation/AgentStandIn.h"

namespace lumavert {

QCoro::Task<AgentOutcome> AgentStandIn::agentCommand(
    QString spoken, DictationContext context, QString folder, SendScope scope, CancelToken stop)
{
    if (!run)
        co_return AgentOutcome { AgentOutcome::Case::failed,
            QStringLiteral("The agent isn't available yet"), std::nullopt };
    // A copy: the slot may be replaced while the request runs.
    const Run current = run;
    co_return co_await current(spoken, context, folder, scope, stop);
}

} // namespace lumavert
