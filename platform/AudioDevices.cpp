#include "platform/AudioDevices.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoAudioDevices final : public AudioDevices
{
public:
    std::optional<std::vector<Device>> devices() override { return std::vector<Device> {}; }
    std::optional<Device> device(quint32) override { return std::nullopt; }
    std::optional<quint32> defaultInputDevice() override { return 0u; }
    int setDefaultInputDevice(quint32) override { return -1; }
};

SeamRegistry<AudioDevices>& registry()
{
    static SeamRegistry<AudioDevices> registry("AudioDevices", std::make_shared<NoAudioDevices>());
    return registry;
}

} // namespace

std::shared_ptr<AudioDevices> AudioDevices::current()
{
    return registry().current();
}

void AudioDevices::install(std::shared_ptr<AudioDevices> devices)
{
    registry().install(std::move(devices));
}

} // namespace lumavert
