#include "platform/PowerState.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoLid final : public PowerState
{
public:
    std::optional<bool> lidClosed() override { return std::nullopt; }
};

SeamRegistry<PowerState>& registry()
{
    static SeamRegistry<PowerState> registry("PowerState", std::make_shared<NoLid>());
    return registry;
}

} // namespace

std::shared_ptr<PowerState> PowerState::current()
{
    return registry().current();
}

void PowerState::install(std::shared_ptr<PowerState> state)
{
    registry().install(std::move(state));
}

} // namespace lumavert
