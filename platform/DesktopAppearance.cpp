#include "platform/DesktopAppearance.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

// Until the application installs the desktop's, nothing is preferred.
class NoPreference final : public DesktopAppearance
{
public:
    AppearanceFacts facts() const override { return {}; }
};

SeamRegistry<DesktopAppearance>& registry()
{
    static SeamRegistry<DesktopAppearance> registry(
        "DesktopAppearance", std::make_shared<NoPreference>());
    return registry;
}

} // namespace

std::shared_ptr<DesktopAppearance> DesktopAppearance::current()
{
    return registry().current();
}

void DesktopAppearance::install(std::shared_ptr<DesktopAppearance> appearance)
{
    registry().install(std::move(appearance));
}

} // namespace lumavert
