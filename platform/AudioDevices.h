#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// Transport types of audio devices as four-character codes, the form the device tables and the
// microphone rules are written in. Backends map their own bus and form-factor facts onto these.
namespace AudioTransport {

constexpr quint32 code(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16)
        | (quint32(quint8(text[2])) << 8) | quint32(quint8(text[3]));
}

inline constexpr quint32 unknown = 0;
inline constexpr quint32 builtIn = code("bltn");
inline constexpr quint32 usb = code("usb ");
inline constexpr quint32 pci = code("pci ");
inline constexpr quint32 fireWire = code("1394");
inline constexpr quint32 thunderbolt = code("thun");
inline constexpr quint32 bluetooth = code("blue");
inline constexpr quint32 bluetoothLE = code("blea");
inline constexpr quint32 aggregate = code("grup");
inline constexpr quint32 virtualDevice = code("virt");
inline constexpr quint32 continuityWired = code("ccwd");
inline constexpr quint32 continuityWireless = code("ccwl");
inline constexpr quint32 autoAggregate = code("fgrp");
inline constexpr quint32 airPlay = code("airp");
inline constexpr quint32 displayPort = code("dprt");
inline constexpr quint32 hdmi = code("hdmi");

} // namespace AudioTransport

// The machine's audio devices as the sound server reports them. Every read asks afresh; nothing
// is cached. Reads may come from any thread except a capture's own audio thread.
class AudioDevices
{
public:
    // One device. A property the server would not give is absent.
    struct Device
    {
        quint32 id = 0;
        std::optional<QString> name;
        // Persistent identifier, stable across reconnections.
        std::optional<QString> uid;
        std::optional<quint32> transportType;
        // Input streams of the device; 0 for an output-only device.
        std::optional<int> inputStreamCount;
        bool operator==(const Device&) const = default;
    };

    virtual ~AudioDevices() = default;

    // All devices in the server's order; nothing when the list cannot be read.
    virtual std::optional<std::vector<Device>> devices() = 0;
    virtual std::optional<Device> device(quint32 id) = 0;
    // The default input as read (0 when there is none); nothing when the read failed.
    virtual std::optional<quint32> defaultInputDevice() = 0;
    // 0 on success, otherwise the server's status code.
    virtual int setDefaultInputDevice(quint32 id) = 0;
    // Listeners stay for the life of the backend and are called on the main thread.
    virtual void addDefaultInputListener(std::function<void()> listener) = 0;
    virtual void addDeviceListListener(std::function<void()> listener) = 0;

    // The process's backend, installed at start-up; one without devices until then.
    static std::shared_ptr<AudioDevices> current();
    static void install(std::shared_ptr<AudioDevices> devices);
};

} // namespace lumavert
