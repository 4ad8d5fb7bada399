#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// How an audio device is attached, in the terms the device tables and the microphone rules are
// written in. Backends map their own bus and form-factor facts onto these.
enum class AudioTransport {
    unknown,
    // The machine's own sound chip.
    builtIn,
    usb,
    pci,
    fireWire,
    thunderbolt,
    bluetooth,
    bluetoothLE,
    // Several devices the user combined into one.
    aggregate,
    // A device made by software: a filter, a loopback, a pipe.
    virtualDevice,
    // A phone's microphone lent to the machine, over a cable or over the air.
    phoneWired,
    phoneWireless,
    // A combination the sound server made on its own; never a device to offer.
    systemAggregate,
    // A stream to or from another machine over the network.
    network,
    displayPort,
    hdmi,
};

// The machine's audio devices as the sound server reports them. Every read asks afresh; nothing
// is cached. Reads may come from any thread except a capture's own audio thread. Lives on the
// main thread.
class AudioDevices : public QObject
{
    Q_OBJECT
public:
    // One device. A property the server would not give is absent.
    struct Device
    {
        quint32 id = 0;
        std::optional<QString> name;
        // Persistent identifier, stable across reconnections.
        std::optional<QString> uid;
        std::optional<AudioTransport> transport;
        // Input streams of the device; 0 for an output-only device.
        std::optional<int> inputStreamCount;
        bool operator==(const Device&) const = default;
    };

    using QObject::QObject;
    ~AudioDevices() override = default;

    // All devices in the server's order; nothing when the list cannot be read.
    virtual std::optional<std::vector<Device>> devices() = 0;
    virtual std::optional<Device> device(quint32 id) = 0;
    // The default input as read (0 when there is none); nothing when the read failed.
    virtual std::optional<quint32> defaultInputDevice() = 0;
    // 0 on success, otherwise the server's status code.
    virtual int setDefaultInputDevice(quint32 id) = 0;

    // The process's backend, installed at start-up; one without devices until then.
    static std::shared_ptr<AudioDevices> current();
    static void install(std::shared_ptr<AudioDevices> devices);

signals:
    // On the main thread. A backend may follow the server only once one of them is connected.
    void defaultInputChanged();
    void deviceListChanged();
};

} // namespace lumavert
