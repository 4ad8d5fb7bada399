#include "platform/ScreenGrab.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoScreenGrab final : public ScreenGrab
{
public:
    bool permitted() const override { return false; }
    std::optional<QImage> grab(const QRect&, double) override { return std::nullopt; }
};

SeamRegistry<ScreenGrab>& registry()
{
    static SeamRegistry<ScreenGrab> registry("ScreenGrab", std::make_shared<NoScreenGrab>());
    return registry;
}

} // namespace

std::shared_ptr<ScreenGrab> ScreenGrab::current()
{
    return registry().current();
}

void ScreenGrab::install(std::shared_ptr<ScreenGrab> grab)
{
    registry().install(std::move(grab));
}

} // namespace lumavert
