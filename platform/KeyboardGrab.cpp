#include "platform/KeyboardGrab.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoGrab final : public KeyboardGrab
{
public:
    bool heldElsewhere() override { return false; }
};

SeamRegistry<KeyboardGrab>& registry()
{
    static SeamRegistry<KeyboardGrab> registry("KeyboardGrab", std::make_shared<NoGrab>());
    return registry;
}

} // namespace

std::shared_ptr<KeyboardGrab> KeyboardGrab::current()
{
    return registry().current();
}

void KeyboardGrab::install(std::shared_ptr<KeyboardGrab> grab)
{
    registry().install(std::move(grab));
}

} // namespace lumavert
