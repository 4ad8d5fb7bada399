#pragma once

#include "platform/AudioDevices.h"
#include "platform/linux/PulseConnection.h"

#include <mutex>

namespace lumavert {

// The sound server's sources as audio devices. Identifiers are the server's source indexes plus
// one, so that 0 keeps meaning "no device"; the unique identifier is the source's name, which
// stays the same across reconnections. Monitors of outputs are listed without input streams.
class PulseAudioDevices final : public AudioDevices
{
    Q_OBJECT
public:
    explicit PulseAudioDevices(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());
    ~PulseAudioDevices() override;

    std::optional<std::vector<Device>> devices() override;
    std::optional<Device> device(quint32 id) override;
    std::optional<quint32> defaultInputDevice() override;
    int setDefaultInputDevice(quint32 id) override;

    // How a source is attached, from its properties.
    static AudioTransport transportFor(const pa_proplist* properties);
    static Device deviceFrom(const pa_source_info& info);
    // What a source and a sink describe alike: identifier, name, unique name and transport.
    template<typename Described, typename Info> static Described describedBy(const Info& info)
    {
        Described device;
        device.id = info.index + 1;
        if (info.description && *info.description)
            device.name = QString::fromUtf8(info.description);
        if (info.name && *info.name)
            device.uid = QString::fromUtf8(info.name);
        device.transport = transportFor(info.proplist);
        return device;
    }

protected:
    // The server is followed from the first connection to each signal on.
    void connectNotify(const QMetaMethod& signal) override;

private:
    std::shared_ptr<PulseConnection> m_connection;
    std::mutex m_mutex;
    bool m_followsDefault = false;
    bool m_followsList = false;
    std::vector<PulseConnection::ObserverId> m_observers;
};

} // namespace lumavert
