#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

namespace lumavert {

// Whether another program has taken the whole keyboard for itself, as a password prompt or a
// terminal's secure keyboard does: while it holds it, no other window hears a key. What the
// desktop has of secure keyboard entry.
class KeyboardGrab
{
public:
    virtual ~KeyboardGrab() = default;

    // Asks without disturbing the holder or the focused window. Blocks for one round trip to the
    // display at most; any thread.
    virtual bool heldElsewhere() = 0;
    // The holder's process while the keyboard is held; nothing when the desktop doesn't say.
    virtual std::optional<qint32> holderProcess() { return std::nullopt; }

    // The process's backend; until one is installed, a keyboard nobody ever holds.
    static std::shared_ptr<KeyboardGrab> current();
    static void install(std::shared_ptr<KeyboardGrab> grab);
};

} // namespace lumavert
