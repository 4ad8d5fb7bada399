#include "platform/WindowShape.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoShape final : public WindowShape
{
public:
    void set(quint64, Kind, const std::optional<std::vector<QRect>>&) override { }
    void refuseShadow(quint64) override { }
};

SeamRegistry<WindowShape>& registry()
{
    static SeamRegistry<WindowShape> registry("WindowShape", std::make_shared<NoShape>());
    return registry;
}

} // namespace

std::shared_ptr<WindowShape> WindowShape::current()
{
    return registry().current();
}

void WindowShape::install(std::shared_ptr<WindowShape> shape)
{
    registry().install(std::move(shape));
}

} // namespace lumavert
