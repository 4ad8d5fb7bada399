#include "platform/GlobalShortcuts.h"

#include "platform/SeamRegistry.h"

#include <atomic>

namespace lumavert {
namespace {

class NoShortcuts final : public GlobalShortcuts
{
public:
    bool bind(const QString&, std::optional<QKeyCombination> shortcut) override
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

std::atomic<quint64>& keptPresses()
{
    static std::atomic<quint64> presses { 0 };
    return presses;
}

} // namespace

quint64 GlobalShortcuts::pressesKeptFromApplications()
{
    return keptPresses().load();
}

void GlobalShortcuts::notePressKeptFromApplications()
{
    ++keptPresses();
}

std::shared_ptr<GlobalShortcuts> GlobalShortcuts::current()
{
    return registry().current();
}

void GlobalShortcuts::install(std::shared_ptr<GlobalShortcuts> shortcuts)
{
    registry().install(std::move(shortcuts));
}

} // namespace lumavert
