#include "platform/fake/FakeAudioDevices.h"

#include <algorithm>

namespace lumavert {

AudioDevices::Device FakeAudioDevices::input(
    quint32 id, const QString& name, const QString& uid, AudioTransport transport)
{
    return Device { id, name, uid, transport, 1 };
}

std::optional<std::vector<AudioDevices::Device>> FakeAudioDevices::devices()
{
    std::lock_guard lock(m_mutex);
    if (m_failList)
        return std::nullopt;
    return m_devices;
}

std::optional<AudioDevices::Device> FakeAudioDevices::device(quint32 id)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(
        m_devices.begin(), m_devices.end(), [id](const Device& device) { return device.id == id; });
    if (it == m_devices.end())
        return std::nullopt;
    return *it;
}

std::optional<quint32> FakeAudioDevices::defaultInputDevice()
{
    std::lock_guard lock(m_mutex);
    if (m_failDefault)
        return std::nullopt;
    return m_default.value_or(0);
}

int FakeAudioDevices::setDefaultInputDevice(quint32 id)
{
    {
        std::lock_guard lock(m_mutex);
        const bool known = std::any_of(m_devices.begin(), m_devices.end(),
            [id](const Device& device) { return device.id == id; });
        if (!known)
            return 560947818; // the "no such object" status
        if (m_default == id)
            return 0;
        m_default = id;
    }
    emit defaultInputChanged();
    return 0;
}

void FakeAudioDevices::setDevices(std::vector<Device> devices)
{
    {
        std::lock_guard lock(m_mutex);
        m_devices = std::move(devices);
    }
    emit deviceListChanged();
}

void FakeAudioDevices::addDevice(const Device& device)
{
    {
        std::lock_guard lock(m_mutex);
        m_devices.push_back(device);
    }
    emit deviceListChanged();
}

void FakeAudioDevices::removeDevice(quint32 id)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_devices, [id](const Device& device) { return device.id == id; });
    }
    emit deviceListChanged();
}

void FakeAudioDevices::setDefault(std::optional<quint32> id)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_default == id)
            return;
        m_default = id;
    }
    emit defaultInputChanged();
}

void FakeAudioDevices::failListReads(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failList = fail;
}

void FakeAudioDevices::failDefaultReads(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failDefault = fail;
}

} // namespace lumavert
