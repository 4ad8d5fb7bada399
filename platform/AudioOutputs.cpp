#include "platform/AudioOutputs.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoOutputs final : public AudioOutputs
{
public:
    std::optional<std::vector<Device>> devices() override { return std::nullopt; }
    std::optional<Device> device(quint32) override { return std::nullopt; }
    std::optional<quint32> defaultOutputDevice() override { return std::nullopt; }
    bool hasSettableMute(quint32) override { return false; }
    std::optional<bool> mute(quint32) override { return std::nullopt; }
    bool setMute(quint32, bool) override { return false; }
    std::optional<float> volume(quint32) override { return std::nullopt; }
    bool setVolume(quint32, float) override { return false; }
};

SeamRegistry<AudioOutputs>& registry()
{
    static SeamRegistry<AudioOutputs> registry("AudioOutputs", std::make_shared<NoOutputs>());
    return registry;
}

} // namespace

std::shared_ptr<AudioOutputs> AudioOutputs::current()
{
    return registry().current();
}

void AudioOutputs::install(std::shared_ptr<AudioOutputs> outputs)
{
    registry().install(std::move(outputs));
}

} // namespace lumavert
