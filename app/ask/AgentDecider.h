#pragma once

#include "base/CancelToken.h"
#include "base/SendScope.h"
#include "core/agent/AgentDecision.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// How the agent would handle a question asked in the Ask panel, without acting on it. The voice
// agent's controller is the one that answers it for the running application.
class AgentDecider
{
public:
    virtual ~AgentDecider() = default;

    // Nothing when the model request fails or its reply holds nothing usable; never throws.
    // What is sent is recorded in `send`.
    virtual QCoro::Task<std::optional<AgentDecision>> decide(QString question,
        std::optional<QString> conversation, std::optional<QString> screen, SendScope send,
        CancelToken cancel)
        = 0;
};

} // namespace lumavert
