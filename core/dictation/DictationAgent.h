#pragma once

#include "core/agent/AgentRoute.h"
#include "core/base/CancelToken.h"
#include "core/base/DictationContext.h"
#include "core/base/SendScope.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace lumavert {

// Carries out spoken agent requests. A coordinator without one never turns a dictation into a
// request. Called on the main thread.
class DictationAgent
{
public:
    virtual ~DictationAgent() = default;

    // Whether agent requests are allowed right now.
    virtual bool agentEnabled() { return true; }
    // Carries out a request in the focused application; returns soon after `stop` is cancelled.
    virtual QCoro::Task<AgentOutcome> agentCommand(
        QString spoken, DictationContext context, QString folder, SendScope scope, CancelToken stop)
        = 0;
};

} // namespace lumavert
