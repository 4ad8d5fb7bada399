#pragma once

#include "platform/AudioDevices.h"

#include <mutex>

namespace lumavert {

// Devices held in memory. Changes made through the fake are signalled at once, on the calling
// thread, as the real backend does on the main thread.
class FakeAudioDevices final : public AudioDevices
{
    Q_OBJECT
public:
    // An input device with one input stream.
    static Device input(
        quint32 id, const QString& name, const QString& uid, AudioTransport transport);

    std::optional<std::vector<Device>> devices() override;
    std::optional<Device> device(quint32 id) override;
    std::optional<quint32> defaultInputDevice() override;
    int setDefaultInputDevice(quint32 id) override;

    void setDevices(std::vector<Device> devices);
    void addDevice(const Device& device);
    void removeDevice(quint32 id);
    // Moves the default as the user would in the system's settings.
    void setDefault(std::optional<quint32> id);
    // Makes the list (or the default) unreadable.
    void failListReads(bool fail);
    void failDefaultReads(bool fail);

private:
    mutable std::mutex m_mutex;
    std::vector<Device> m_devices;
    std::optional<quint32> m_default;
    bool m_failList = false;
    bool m_failDefault = false;
};

} // namespace lumavert
