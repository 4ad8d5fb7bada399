#pragma once

#include "app/ask/AgentController.h"

namespace lumavert::AgentServices {

// The agent's services over the installed backends: the stored key through `account`, one
// Gemini client for its models, the desktop's windows, pointer and screen. The field reader,
// the chat preparation and the form filler are given by the composition root.
AgentController::Services installed(std::shared_ptr<const AskAccount> account);

} // namespace lumavert::AgentServices
