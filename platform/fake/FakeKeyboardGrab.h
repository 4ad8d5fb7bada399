#pragma once

#include "platform/KeyboardGrab.h"

#include <atomic>

namespace lumavert {

// Held or free as the test says, with the holder it names.
class FakeKeyboardGrab final : public KeyboardGrab
{
public:
    bool heldElsewhere() override
    {
        ++asked;
        return held;
    }
    std::optional<qint32> holderProcess() override { return held ? holder : std::nullopt; }

    bool held = false;
    std::optional<qint32> holder;
    std::atomic<int> asked { 0 };
};

} // namespace lumavert
