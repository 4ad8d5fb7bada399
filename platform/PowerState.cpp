#include "platform/PowerState.h"

#include <mutex>

namespace lumavert {
namespace {

class NoLid final : public PowerState
{
public:
    std::optional<bool> lidClosed() override { return std::nullopt; }
};

std::mutex& stateMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PowerState>& installedState()
{
    static std::shared_ptr<PowerState> state;
    return state;
}

} // namespace

std::shared_ptr<PowerState> PowerState::current()
{
    std::lock_guard lock(stateMutex());
    if (!installedState())
        installedState() = std::make_shared<NoLid>();
    return installedState();
}

void PowerState::install(std::shared_ptr<PowerState> state)
{
    std::lock_guard lock(stateMutex());
    installedState() = std::move(state);
}

} // namespace lumavert
