#pragma once

#include "app/writing/WritingToolsController.h"

namespace lumavert::WritingToolsServices {

// The controller's services over the installed backends: the user's Gemini key and endpoint,
// the prompt pack, AT-SPI selections and the insertion road of dictation.
WritingToolsController::Services installed();

} // namespace lumavert::WritingToolsServices
