#include "platform/GlobalShortcuts.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoShortcuts final : public GlobalShortcuts
{
public:
    bool bind(const QString&, std::optional<QKeyCombination> shortcut, Handler) override
    {
        return !shortcut;
    }
};

SeamRegistry<GlobalShortcuts>& registry()
{
    static SeamRegistry<GlobalShortcuts> registry(
        "GlobalShortcuts", std::make_shared<NoShortcuts>());
    return registry;
}

} // namespace

std::shared_ptr<GlobalShortcuts> GlobalShortcuts::current()
{
    return registry().current();
}

void GlobalShortcuts::install(std::shared_ptr<GlobalShortcuts> shortcuts)
{
    registry().install(std::move(shortcuts));
}

} // namespace lumavert
