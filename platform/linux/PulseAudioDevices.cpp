#include "platform/linux/PulseAudioDevices.h"
#include "base/HandOver.h"

#include <QMetaMethod>

#include <utility>

namespace lumavert {
namespace {

QString proplistText(const pa_proplist* properties, const char* key)
{
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// The sources `request` answers with; none when the server did not answer.
template<typename Request>
std::optional<std::vector<AudioDevices::Device>> askSources(
    PulseConnection& connection, Request request)
{
    std::vector<AudioDevices::Device> devices;
    if (!connection.collect<pa_source_info>(request, [&](const pa_source_info& info) {
            devices.push_back(PulseAudioDevices::deviceFrom(info));
        }))
        return std::nullopt;
    return devices;
}

} // namespace

PulseAudioDevices::PulseAudioDevices(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

PulseAudioDevices::~PulseAudioDevices()
{
    for (auto id : m_observers)
        m_connection->removeObserver(id);
}

AudioTransport PulseAudioDevices::transportFor(const pa_proplist* properties)
{
    const QString bus = proplistText(properties, PA_PROP_DEVICE_BUS);
    const QString api = proplistText(properties, PA_PROP_DEVICE_API);
    const QString formFactor = proplistText(properties, PA_PROP_DEVICE_FORM_FACTOR);
    const QString deviceClass = proplistText(properties, PA_PROP_DEVICE_CLASS);
    if (bus == QLatin1String("bluetooth") || api.startsWith(QLatin1String("bluez")))
        return AudioTransport::bluetooth;
    if (bus == QLatin1String("usb"))
        return AudioTransport::usb;
    if (bus == QLatin1String("firewire") || bus == QLatin1String("ieee1394"))
        return AudioTransport::fireWire;
    if (bus == QLatin1String("thunderbolt"))
        return AudioTransport::thunderbolt;
    // The machine's own sound chip.
    if (bus == QLatin1String("pci") || bus == QLatin1String("isa")
        || formFactor == QLatin1String("internal"))
        return AudioTransport::builtIn;
    if (deviceClass == QLatin1String("filter") || deviceClass == QLatin1String("abstract")
        || api == QLatin1String("pipe"))
        return AudioTransport::virtualDevice;
    return AudioTransport::unknown;
}

AudioDevices::Device PulseAudioDevices::deviceFrom(const pa_source_info& info)
{
    Device device = describedBy<Device>(info);
    device.inputStreamCount = info.monitor_of_sink == PA_INVALID_INDEX ? 1 : 0;
    return device;
}

std::optional<std::vector<AudioDevices::Device>> PulseAudioDevices::devices()
{
    return askSources(
        *m_connection, [](pa_context* context, pa_source_info_cb_t callback, void* data) {
            return pa_context_get_source_info_list(context, callback, data);
        });
}

std::optional<AudioDevices::Device> PulseAudioDevices::device(quint32 id)
{
    if (id == 0)
        return std::nullopt;
    const auto found = askSources(
        *m_connection, [id](pa_context* context, pa_source_info_cb_t callback, void* data) {
            return pa_context_get_source_info_by_index(context, id - 1, callback, data);
        });
    if (!found || found->empty())
        return std::nullopt;
    return found->front();
}

std::optional<quint32> PulseAudioDevices::defaultInputDevice()
{
    // One round trip: the server reads the name as its default source (none: no entity). Every
    // capture start asks this before its stream connects.
    const auto found = askSources(
        *m_connection, [](pa_context* context, pa_source_info_cb_t callback, void* data) {
            return pa_context_get_source_info_by_name(context, "@DEFAULT_SOURCE@", callback, data);
        });
    if (!found)
        return std::nullopt;
    if (found->empty())
        return 0u;
    return found->front().id;
}

int PulseAudioDevices::setDefaultInputDevice(quint32 id)
{
    const auto target = device(id);
    if (!target || !target->uid)
        return PA_ERR_NOENTITY;
    PulseConnection::Lock lock(*m_connection);
    struct Result
    {
        PulseConnection* connection;
        int success = 0;
    } result { m_connection.get() };
    const QByteArray name = target->uid->toUtf8();
    const bool answered = m_connection->await(pa_context_set_default_source(
        m_connection->context(), name.constData(),
        [](pa_context*, int success, void* data) {
            auto* result = static_cast<Result*>(data);
            result->success = success;
            result->connection->signal();
        },
        &result));
    if (!answered)
        return PA_ERR_CONNECTIONTERMINATED;
    return result.success ? 0 : pa_context_errno(m_connection->context());
}

void PulseAudioDevices::connectNotify(const QMetaMethod& signal)
{
    const bool isDefault = signal == QMetaMethod::fromSignal(&AudioDevices::defaultInputChanged);
    const bool isList = signal == QMetaMethod::fromSignal(&AudioDevices::deviceListChanged);
    if (!isDefault && !isList)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (std::exchange(isDefault ? m_followsDefault : m_followsList, true))
            return;
    }
    if (!m_connection->ensureConnected())
        return;
    // The observers run on the server's event thread; the receivers may ask the server, so the
    // signals are emitted on this object's own.
    const PulseConnection::ObserverId id = isDefault
        ? m_connection->observeDefaultSource(
            [this](const QString&) { postTo(this, [this] { emit defaultInputChanged(); }); })
        : m_connection->observeSourceList(
            [this] { postTo(this, [this] { emit deviceListChanged(); }); });
    std::lock_guard lock(m_mutex);
    m_observers.push_back(id);
}

} // namespace lumavert
