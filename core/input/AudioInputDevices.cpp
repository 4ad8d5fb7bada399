#include "core/input/AudioInputDevices.h"

#include "base/Log.h"
#include "core/foundation/NotificationCenter.h"

namespace lumavert::AudioInputDevices {
namespace {

bool usable(const AudioDevices::Device& device)
{
    if (!device.inputStreamCount || *device.inputStreamCount == 0)
        return false;
    if (!device.name)
        return false;
    // The meeting recorder's private aggregate and the system's default aggregates.
    if (device.name->startsWith(QLatin1String("Lumavert "))
        || device.name->startsWith(QLatin1String("CADefaultDeviceAggregate")))
        return false;
    if (device.transport && *device.transport == AudioTransport::systemAggregate)
        return false;
    return !(device.uid && device.uid->startsWith(ownDevicePrefix));
}

std::optional<quint32> nonZero(std::optional<quint32> id)
{
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::vector<Device> list(AudioDevices& backend)
{
    std::vector<Device> result;
    const auto all = backend.devices();
    if (!all)
        return result;
    for (const auto& device : *all) {
        if (usable(device))
            result.push_back(Device { device.id, *device.name });
    }
    return result;
}

std::vector<MicDevice> devices(AudioDevices& backend)
{
    std::vector<MicDevice> result;
    const auto all = backend.devices();
    if (!all)
        return result;
    for (const auto& device : *all) {
        if (!usable(device) || !nonEmpty(device.uid))
            continue;
        const MicTransport transport = device.transport
            ? MicTransports::fromAudioTransport(*device.transport)
            : MicTransport::other;
        result.push_back(MicDevice { device.id, *device.uid, *device.name, transport });
    }
    return result;
}

std::optional<quint32> currentDefaultID(AudioDevices& backend)
{
    return nonZero(backend.defaultInputDevice());
}

std::optional<QString> currentDefaultName(AudioDevices& backend)
{
    const auto id = currentDefaultID(backend);
    if (!id)
        return std::nullopt;
    const auto device = backend.device(*id);
    return device ? nonEmpty(device->name) : std::nullopt;
}

bool setDefault(AudioDevices& backend, quint32 id)
{
    const int status = backend.setDefaultInputDevice(id);
    if (status != 0) {
        qCCritical(Log::audio(), "AudioInputDevices: set default failed (%d)", status);
        return false;
    }
    return true;
}

MicTransport transport(AudioDevices& backend, quint32 id)
{
    const auto device = backend.device(id);
    if (!device || !device->transport)
        return MicTransport::other;
    return MicTransports::fromAudioTransport(*device->transport);
}

bool lidClosed(PowerState& power)
{
    return power.lidClosed().value_or(false);
}

void startMonitoringDefaultChanges(AudioDevices& backend)
{
    QObject::connect(&backend, &AudioDevices::defaultInputChanged, &backend,
        [] { NotificationCenter::defaultCenter().post(lumavertDefaultInputChanged); });
}

void startMonitoringDeviceList(AudioDevices& backend)
{
    QObject::connect(&backend, &AudioDevices::deviceListChanged, &backend,
        [] { NotificationCenter::defaultCenter().post(lumavertInputDevicesChanged); });
}

std::vector<Device> list()
{
    return list(*AudioDevices::current());
}

std::vector<MicDevice> devices()
{
    return devices(*AudioDevices::current());
}

std::optional<quint32> currentDefaultID()
{
    return currentDefaultID(*AudioDevices::current());
}

std::optional<QString> currentDefaultName()
{
    return currentDefaultName(*AudioDevices::current());
}

bool setDefault(quint32 id)
{
    return setDefault(*AudioDevices::current(), id);
}

std::optional<QString> name(quint32 id)
{
    const auto device = AudioDevices::current()->device(id);
    return device ? nonEmpty(device->name) : std::nullopt;
}

std::optional<QString> uid(quint32 id)
{
    const auto device = AudioDevices::current()->device(id);
    return device ? nonEmpty(device->uid) : std::nullopt;
}

MicTransport transport(quint32 id)
{
    return transport(*AudioDevices::current(), id);
}

bool lidClosed()
{
    return lidClosed(*PowerState::current());
}

void startMonitoringDefaultChanges()
{
    startMonitoringDefaultChanges(*AudioDevices::current());
}

void startMonitoringDeviceList()
{
    startMonitoringDeviceList(*AudioDevices::current());
}

} // namespace lumavert::AudioInputDevices
