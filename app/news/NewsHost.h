#pragma once

#include "app/pill/DictationPill.h"
#include "core/dictation/DictationState.h"

#include <functional>

namespace lumavert {

// What the news in the pill reads of the dictation controller; what it shows, and the pill's
// rest after a meeting, go out as the news objects' signals. Each function holds the controller
// weakly and does nothing once it is gone.
struct NewsHost
{
    std::function<DictationState()> coordinatorState;
    // A notice is held back for after the dictation, or is on its way to the pill.
    std::function<bool()> noticeWaiting;
    std::function<DictationPill::State()> pillState;
};

} // namespace lumavert
