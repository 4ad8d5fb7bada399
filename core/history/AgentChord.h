#pragma once

#include "core/foundation/HotkeyKey.h"
#include "platform/KeyEvents.h"

#include <QtGlobal>

#include <array>
#include <optional>

namespace lumavert {

// The timing of the agent chord: a second modifier pressed while the talk key is held, soon
// after it went down, turns the dictation into a request for the agent. Handles no events; the
// key tap keeps one and changes it under its own lock.
struct AgentChord
{
    struct Modifier
    {
        KeyEvents::Modifiers flagMask = KeyEvents::noModifier;
        std::array<KeyEvents::Key, 2> keyCodes {};

        bool operator==(const Modifier&) const = default;
    };

    static constexpr double window = 0.3; // seconds

    // Seconds of uptime at which the talk key last went down; absent while it is up.
    std::optional<double> talkDownAt;

    void talkKeyDown(double uptimeSeconds) { talkDownAt = uptimeSeconds; }
    void talkKeyUp() { talkDownAt.reset(); }
    // Both bounds inclusive on the late side, none on the early side; a NaN time is outside.
    bool withinWindow(double nowSeconds) const;
    // Control completes the chord, or Shift when the talk key is right Control itself.
    static Modifier modifier(HotkeyKey talkKey);
};

} // namespace lumavert
