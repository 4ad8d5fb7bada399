#pragma once

#include "platform/AudioOutputs.h"

#include <map>
#include <mutex>

namespace lumavert {

// Output devices held in memory, with their mute and volume.
class FakeAudioOutputs final : public AudioOutputs
{
public:
    struct Controls
    {
        bool hasMute = true;
        bool muteSettable = true;
        bool muted = false;
        bool hasVolume = true;
        float volume = 1.0f;
        // Reads and sets of the control that fail.
        bool failMuteRead = false;
        bool failMuteSet = false;
        bool failVolumeRead = false;
        bool failVolumeSet = false;
    };

    std::optional<std::vector<Device>> devices() override;
    std::optional<Device> device(quint32 id) override;
    std::optional<quint32> defaultOutputDevice() override;
    bool hasSettableMute(quint32 id) override;
    std::optional<bool> mute(quint32 id) override;
    bool setMute(quint32 id, bool muted) override;
    std::optional<float> volume(quint32 id) override;
    bool setVolume(quint32 id, float volume) override;

    // With a settable mute, unmuted, at full volume.
    void addDevice(const Device& device);
    void addDevice(const Device& device, Controls controls);
    void removeDevice(quint32 id);
    void setDefault(std::optional<quint32> id);
    // What the user would change in the system's settings.
    Controls& controls(quint32 id);
    int muteSets() const;
    int volumeSets() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Device> m_devices;
    std::map<quint32, Controls> m_controls;
    std::optional<quint32> m_default;
    int m_muteSets = 0;
    int m_volumeSets = 0;
};

} // namespace lumavert
