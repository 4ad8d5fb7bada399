#pragma once

#include "app/writing/WritingToolsController.h"
#include "platform/KeySynthesizer.h"

#include <memory>

namespace lumavert::WritingToolsServices {

// The controller's services over the installed backends: the user's Gemini key and endpoint,
// the prompt pack, AT-SPI selections and the insertion road of dictation, which types with
// `keys`.
WritingToolsController::Services installed(std::shared_ptr<KeySynthesizer> keys);
// Adds a use to the insights' log in the data root, off the main thread.
void keepUse(const WritingToolsUse& use);

} // namespace lumavert::WritingToolsServices
