#include "platform/fake/FakeAudioOutputs.h"

#include <algorithm>

namespace lumavert {

std::optional<std::vector<AudioOutputs::Device>> FakeAudioOutputs::devices()
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

std::optional<AudioOutputs::Device> FakeAudioOutputs::device(quint32 id)
{
    std::lock_guard lock(m_mutex);
    for (const auto& device : m_devices) {
        if (device.id == id)
            return device;
    }
    return std::nullopt;
}

std::optional<quint32> FakeAudioOutputs::defaultOutputDevice()
{
    std::lock_guard lock(m_mutex);
    return m_default;
}

bool FakeAudioOutputs::hasSettableMute(quint32 id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_controls.find(id);
    return found != m_controls.end() && found->second.hasMute && found->second.muteSettable;
}

std::optional<bool> FakeAudioOutputs::mute(quint32 id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_controls.find(id);
    if (found == m_controls.end() || !found->second.hasMute || found->second.failMuteRead)
        return std::nullopt;
    return found->second.muted;
}

bool FakeAudioOutputs::setMute(quint32 id, bool muted)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_controls.find(id);
    if (found == m_controls.end() || !found->second.hasMute || !found->second.muteSettable
        || found->second.failMuteSet)
        return false;
    ++m_muteSets;
    found->second.muted = muted;
    return true;
}

std::optional<float> FakeAudioOutputs::volume(quint32 id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_controls.find(id);
    if (found == m_controls.end() || !found->second.hasVolume || found->second.failVolumeRead)
        return std::nullopt;
    return found->second.volume;
}

bool FakeAudioOutputs::setVolume(quint32 id, float volume)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_controls.find(id);
    if (found == m_controls.end() || !found->second.hasVolume || found->second.failVolumeSet)
        return false;
    ++m_volumeSets;
    found->second.volume = volume;
    return true;
}

void FakeAudioOutputs::addDevice(const Device& device)
{
    addDevice(device, Controls());
}

void FakeAudioOutputs::addDevice(const Device& device, Controls controls)
{
    std::lock_guard lock(m_mutex);
    m_devices.push_back(device);
    m_controls[device.id] = controls;
}

void FakeAudioOutputs::removeDevice(quint32 id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_devices, [id](const Device& device) { return device.id == id; });
    m_controls.erase(id);
}

void FakeAudioOutputs::setDefault(std::optional<quint32> id)
{
    std::lock_guard lock(m_mutex);
    m_default = id;
}

FakeAudioOutputs::Controls& FakeAudioOutputs::controls(quint32 id)
{
    std::lock_guard lock(m_mutex);
    return m_controls[id];
}

int FakeAudioOutputs::muteSets() const
{
    std::lock_guard lock(m_mutex);
    return m_muteSets;
}

int FakeAudioOutputs::volumeSets() const
{
    std::lock_guard lock(m_mutex);
    return m_volumeSets;
}

} // namespace lumavert
