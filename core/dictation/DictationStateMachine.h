#pragma once

#include "core/dictation/DictationEvent.h"
#include "core/dictation/DictationState.h"

#include <optional>

namespace lumavert {

// The one transition table of every dictation. Pure; callable from any thread.
struct DictationStateMachine
{
    // The state after `event`, or nothing when the event does not apply in `state`.
    static std::optional<DictationState> next(
        const DictationState& state, const DictationEvent& event);
};

} // namespace lumavert
