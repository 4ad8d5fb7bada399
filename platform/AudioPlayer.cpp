#include "platform/AudioPlayer.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class Silent final : public AudioPlayer
{
public:
    bool play(std::shared_ptr<const Sound>, double) override { return false; }
    void stop() override { }
    bool isPlaying() const override { return false; }
    double position() const override { return 0; }
};

SeamRegistry<AudioPlayer>& registry()
{
    static SeamRegistry<AudioPlayer> registry("AudioPlayer", std::make_shared<Silent>());
    return registry;
}

} // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::current()
{
    return registry().current();
}

void AudioPlayer::install(std::shared_ptr<AudioPlayer> player)
{
    registry().install(std::move(player));
}

} // namespace lumavert
