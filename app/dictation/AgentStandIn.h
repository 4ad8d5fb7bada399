#pragma once

#include "core/dictation/DictationAgent.h"

#include <functional>

namespace lumavert {

// The coordinator's door to the voice agent until the agent's window exists. The slot outlives
// whoever fills it; while it is empty no dictation becomes an agent request. Main thread.
class AgentStandIn final : public DictationAgent
{
public:
    using Run = std::function<QCoro::Task<AgentOutcome>(QString spoken, DictationContext context,
        QString folder, SendScope scope, CancelToken stop)>;

    Run run;

    bool agentEnabled() override { return bool(run); }
    QCoro::Task<AgentOutcome> agentCommand(QString spoken, DictationContext context, QString folder,
        SendScope scope, CancelToken stop) override;
};

} // namespace lumavert
