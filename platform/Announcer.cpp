#include "platform/Announcer.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoAnnouncer final : public Announcer
{
public:
    void announce(const QString&, Priority) override { }
};

SeamRegistry<Announcer>& registry()
{
    static SeamRegistry<Announcer> registry("Announcer", std::make_shared<NoAnnouncer>());
    return registry;
}

} // namespace

std::shared_ptr<Announcer> Announcer::current()
{
    return registry().current();
}

void Announcer::install(std::shared_ptr<Announcer> announcer)
{
    registry().install(std::move(announcer));
}

} // namespace lumavert
