#pragma once

#include <memory>
#include <optional>

namespace lumavert {

// The desktop's switch that asks applications to expose their accessibility trees (on Linux,
// org.a11y.Status IsEnabled on the session bus: Qt, Chromium and Electron applications build
// their trees only while it is on). Calls may block briefly; make them off the main thread.
class AccessibilitySwitch
{
public:
    virtual ~AccessibilitySwitch() = default;

    // Nothing when the switch cannot be read.
    virtual std::optional<bool> isEnabled() = 0;
    // False when the switch could not be set.
    virtual bool setEnabled(bool enabled) = 0;

    static std::shared_ptr<AccessibilitySwitch> current();
    static void install(std::shared_ptr<AccessibilitySwitch> accessibilitySwitch);
};

} // namespace lumavert
