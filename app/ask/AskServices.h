#pragma once

#include "app/ask/AskController.h"
#include "platform/KeySynthesizer.h"

#include <memory>

namespace lumavert::AskServices {

// The stored Gemini key, endpoint and personal dictionary, read afresh at each question.
std::shared_ptr<const AskAccount> storedAccount();

// The controller's services over the installed backends: the user's Gemini key and endpoint,
// the agent's decision, the user's own drafts and dictations in `history` (the application's
// one store), the clipboard and the insertion road of dictation, which types with `keys`.
// Chat messages go through the accessibility chat driver.
AskController::Services installed(
    std::shared_ptr<HistoryStore> history, std::shared_ptr<KeySynthesizer> keys);

} // namespace lumavert::AskServices
