#pragma once

#include "app/ask/AgentController.h"

namespace lumavert::AgentServices {

// The agent's services over the installed backends: the stored key through `account`, one
// Gemini client for its models, the desktop's windows, pointer and screen, the focused field's
// reader and the chat preparation. The form filler is given by the composition root.
AgentController::Services installed(std::shared_ptr<const AskAccount> account);

} // namespace lumavert::AgentServices
