#pragma once

#include "core/foundation/HotkeyKey.h"
#include "core/input/HotkeyIntent.h"

#include <optional>
#include <variant>
#include <vector>

namespace lumavert {

// The talk-key state machine: presses and releases of the talk key, and a few other keys pressed
// meanwhile, turned into intents. A plain value with no clock or timer of its own: every event
// comes with the current uptime, and the answer says which intents to deliver and how to set the
// one timer it needs. Its owner serialises every call.
struct HotkeyProcessor
{
    // The key is held. Every transition sets both times to the same moment.
    struct Pressed
    {
        double downAt = 0;
        double sessionStartAt = 0;
        // No dictation was begun yet: the press waits to outlast the hold-back.
        bool heldBack = false;
        bool operator==(const Pressed&) const = default;
    };
    // Released quickly; waiting for a second press. wasHold: released at or after the hold
    // threshold.
    struct PendingSecondTap
    {
        double sessionStartAt = 0;
        bool wasHold = false;
        bool operator==(const PendingSecondTap&) const = default;
    };
    // No session started by the key is running.
    struct Idle
    {
        bool operator==(const Idle&) const = default;
    };
    // Hands-free: the session records with the key up.
    struct Locked
    {
        bool operator==(const Locked&) const = default;
    };
    using Phase = std::variant<Pressed, PendingSecondTap, Idle, Locked>;

    enum class Event {
        hotkeyDown,
        hotkeyUp,
        escDown,
        otherKeyDown,
        spaceLock,
        // The one timer armed by armTimer fired: the wait for a second press, or the hold-back.
        doubleTapTimeout,
        returnDown,
    };

    struct Effects
    {
        std::vector<HotkeyIntent> intents;
        // When present: cancel any armed timer and arm a one-shot one that delivers
        // doubleTapTimeout after this many seconds.
        std::optional<double> armTimer;
        bool disarmTimer = false;
        bool operator==(const Effects&) const = default;
    };

    Phase phase = Idle {};
    bool doubleTapLockEnabled = false;
    bool tapToToggleEnabled = false;
    // The tap tells no other key: a release of the talk key may be a shortcut's letter going up
    // with the key still held. A press then begins only after the hold-back, a release before
    // the interruption window is an accident, and no tap locks.
    bool otherKeysUnseen = false;
    // The next release of the talk key belongs to a press whose meaning was already decided.
    bool swallowNextUp = false;

    Effects handle(Event event, double now);
    void reset();
    bool isSessionActive() const { return !std::holds_alternative<Idle>(phase); }

private:
    Effects handlePressed(Event event, double now, Pressed pressed);
    Effects handleHeldBack(Event event, Pressed pressed);
    Effects handlePending(Event event, double now, PendingSecondTap pending);
    Effects handleLocked(Event event);
};

} // namespace lumavert
