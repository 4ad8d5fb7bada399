#include "platform/AccessibilitySwitch.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoAccessibilitySwitch final : public AccessibilitySwitch
{
public:
    std::optional<bool> isEnabled() override { return std::nullopt; }
    bool setEnabled(bool) override { return false; }
};

SeamRegistry<AccessibilitySwitch>& registry()
{
    static SeamRegistry<AccessibilitySwitch> registry(
        "AccessibilitySwitch", std::make_shared<NoAccessibilitySwitch>());
    return registry;
}

} // namespace

std::shared_ptr<AccessibilitySwitch> AccessibilitySwitch::current()
{
    return registry().current();
}

void AccessibilitySwitch::install(std::shared_ptr<AccessibilitySwitch> accessibilitySwitch)
{
    registry().install(std::move(accessibilitySwitch));
}

} // namespace lumavert
