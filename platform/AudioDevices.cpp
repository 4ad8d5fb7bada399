#include "platform/AudioDevices.h"

#include <mutex>

namespace lumavert {
namespace {

class NoAudioDevices final : public AudioDevices
{
public:
    std::optional<std::vector<Device>> devices() override { return std::vector<Device> {}; }
    std::optional<Device> device(quint32) override { return std::nullopt; }
    std::optional<quint32> defaultInputDevice() override { return 0u; }
    int setDefaultInputDevice(quint32) override { return -1; }
    void addDefaultInputListener(std::function<void()>) override { }
    void addDeviceListListener(std::function<void()>) override { }
};

std::mutex& devicesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AudioDevices>& installedDevices()
{
    static std::shared_ptr<AudioDevices> devices;
    return devices;
}

} // namespace

std::shared_ptr<AudioDevices> AudioDevices::current()
{
    std::lock_guard lock(devicesMutex());
    if (!installedDevices())
        installedDevices() = std::make_shared<NoAudioDevices>();
    return installedDevices();
}

void AudioDevices::install(std::shared_ptr<AudioDevices> devices)
{
    std::lock_guard lock(devicesMutex());
    installedDevices() = std::move(devices);
}

} // namespace lumavert
