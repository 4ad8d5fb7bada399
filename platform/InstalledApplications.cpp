#include "platform/InstalledApplications.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoApplications final : public InstalledApplications
{
public:
    std::vector<Application> applications() override { return {}; }
    std::optional<Application> application(const QString&) override { return std::nullopt; }
};

SeamRegistry<InstalledApplications>& registry()
{
    static SeamRegistry<InstalledApplications> registry(
        "InstalledApplications", std::make_shared<NoApplications>());
    return registry;
}

} // namespace

std::shared_ptr<InstalledApplications> InstalledApplications::current()
{
    return registry().current();
}

void InstalledApplications::install(std::shared_ptr<InstalledApplications> applications)
{
    registry().install(std::move(applications));
}

} // namespace lumavert
