#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Power facts of the machine that the microphone rules need.
class PowerState
{
public:
    virtual ~PowerState() = default;

    // Whether the built-in display's lid is closed; nothing when the machine has no lid or the
    // state cannot be read.
    virtual std::optional<bool> lidClosed() = 0;
    // Called on the main thread when the machine is about to sleep. Listeners stay for the life
    // of the backend.
    virtual void addSleepListener(std::function<void()> listener) = 0;
    // Called on the main thread when the machine has woken up. A backend that cannot tell
    // ignores the listener.
    virtual void addWakeListener(std::function<void()> listener) { (void)listener; }

    static std::shared_ptr<PowerState> current();
    static void install(std::shared_ptr<PowerState> state);
};

} // namespace lumavert
