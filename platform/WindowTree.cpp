#include "platform/WindowTree.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class EmptyWindowTree final : public WindowTree
{
public:
    std::optional<Element> application(qint32, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedWindow(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> focusedElement(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Element> parent(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Attributes> attributes(const Element&, Timeout) override { return std::nullopt; }
};

SeamRegistry<WindowTree>& registry()
{
    static SeamRegistry<WindowTree> registry("WindowTree", std::make_shared<EmptyWindowTree>());
    return registry;
}

} // namespace

std::shared_ptr<WindowTree> WindowTree::current()
{
    return registry().current();
}

void WindowTree::install(std::shared_ptr<WindowTree> tree)
{
    registry().install(std::move(tree));
}

} // namespace lumavert
