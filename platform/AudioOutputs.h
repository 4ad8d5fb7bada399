#pragma once

#include "platform/AudioDevices.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Where an output's active route sends the sound.
enum class OutputRoute { headphones, speakers };

// The machine's audio outputs: what plays where, and their mute and volume. Every read asks the
// sound server afresh. Calls may block briefly; make them off the main thread where that matters.
class AudioOutputs
{
public:
    struct Device
    {
        // 0 means no device.
        quint32 id = 0;
        std::optional<QString> name;
        // Persistent identifier, stable across reconnections.
        std::optional<QString> uid;
        // Nothing when it cannot be read.
        std::optional<AudioTransport> transport;
        // Nothing when the device has no routes or their kind is unknown.
        std::optional<OutputRoute> route;
        bool operator==(const Device&) const = default;
    };

    virtual ~AudioOutputs() = default;

    // All output devices in the server's order; nothing when the list cannot be read.
    virtual std::optional<std::vector<Device>> devices() = 0;
    virtual std::optional<Device> device(quint32 id) = 0;
    // The default output as read (0 when there is none); nothing when the read failed.
    virtual std::optional<quint32> defaultOutputDevice() = 0;

    virtual bool hasSettableMute(quint32 id) = 0;
    virtual std::optional<bool> mute(quint32 id) = 0;
    virtual bool setMute(quint32 id, bool muted) = 0;
    // The main volume, 0…1; nothing when the device has none or the read failed.
    virtual std::optional<float> volume(quint32 id) = 0;
    virtual bool setVolume(quint32 id, float volume) = 0;

    static std::shared_ptr<AudioOutputs> current();
    static void install(std::shared_ptr<AudioOutputs> outputs);
};

} // namespace lumavert
