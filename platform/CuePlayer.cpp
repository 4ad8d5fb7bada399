#include "platform/CuePlayer.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class Silent final : public CuePlayer
{
public:
    void play(const std::shared_ptr<const Sound>&) override { }
};

SeamRegistry<CuePlayer>& registry()
{
    static SeamRegistry<CuePlayer> registry("CuePlayer", std::make_shared<Silent>());
    return registry;
}

} // namespace

std::shared_ptr<CuePlayer> CuePlayer::current()
{
    return registry().current();
}

void CuePlayer::install(std::shared_ptr<CuePlayer> player)
{
    registry().install(std::move(player));
}

} // namespace lumavert
