#include "platform/MediaPlayer.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class Closed final : public MediaPlayer
{
public:
    std::unique_ptr<MediaPlayback> open(const QString&) override { return nullptr; }
    std::unique_ptr<MediaPlayback> openPieces(std::vector<MediaPlayback::Piece>) override
    {
        return nullptr;
    }
};

SeamRegistry<MediaPlayer>& registry()
{
    static SeamRegistry<MediaPlayer> registry("MediaPlayer", std::make_shared<Closed>());
    return registry;
}

} // namespace

std::shared_ptr<MediaPlayer> MediaPlayer::current()
{
    return registry().current();
}

void MediaPlayer::install(std::shared_ptr<MediaPlayer> player)
{
    registry().install(std::move(player));
}

} // namespace lumavert
