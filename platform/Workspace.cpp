#include "platform/Workspace.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class EmptyWorkspace final : public Workspace
{
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::optional<RunningApplication> runningApplication(qint32) override { return std::nullopt; }
    QByteArray processName(qint32) override { return {}; }
};

SeamRegistry<Workspace>& registry()
{
    static SeamRegistry<Workspace> registry("Workspace", std::make_shared<EmptyWorkspace>());
    return registry;
}

} // namespace

std::shared_ptr<Workspace> Workspace::current()
{
    return registry().current();
}

void Workspace::install(std::shared_ptr<Workspace> workspace)
{
    registry().install(std::move(workspace));
}

} // namespace lumavert
