#pragma once

#include "base/CancelToken.h"
#include "base/DictationContext.h"
#include "base/SendScope.h"
#include "core/agent/AgentRoute.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// What the last agent request leaves for the landing's message.
struct AgentLandingFacts
{
    // A draft in the field was replaced, not the selection edited.
    bool replacedDraft = false;
    // The agent could not see the screen and a reminder is due.
    bool screenReminder = false;
    // A form fill's result, shown as the landing's notice.
    std::optional<QString> formNotice;
    bool operator==(const AgentLandingFacts&) const = default;
};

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
    // What the last request left for the landing; cleared by taking it.
    virtual AgentLandingFacts takeLandingFacts() { return {}; }
};

} // namespace lumavert
