#include "platform/Workspace.h"

#include <mutex>

namespace lumavert {
namespace {

class EmptyWorkspace final : public Workspace
{
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::optional<RunningApplication> runningApplication(qint32) override { return std::nullopt; }
    QByteArray processName(qint32) override { return {}; }
};

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Workspace>& installed()
{
    static std::shared_ptr<Workspace> workspace;
    return workspace;
}

} // namespace

std::shared_ptr<Workspace> Workspace::current()
{
    std::lock_guard lock(installMutex());
    if (!installed())
        installed() = std::make_shared<EmptyWorkspace>();
    return installed();
}

void Workspace::install(std::shared_ptr<Workspace> workspace)
{
    std::lock_guard lock(installMutex());
    installed() = std::move(workspace);
}

} // namespace lumavert
