#include "platform/linux/PulseAudioOutputs.h"

#include "platform/linux/PulseAudioDevices.h"

namespace lumavert {

struct PulseAudioOutputs::Sink
{
    Device device;
    bool muted = false;
    pa_cvolume volume {};
};

namespace {

struct SinkQuery
{
    PulseConnection* connection = nullptr;
    std::vector<AudioOutputs::Device> devices;
    bool muted = false;
    pa_cvolume volume {};
};

void collectSink(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* query = static_cast<SinkQuery*>(data);
    if (eol != 0 || !info) {
        query->connection->signal();
        return;
    }
    query->devices.push_back(PulseAudioOutputs::deviceFrom(*info));
    query->muted = info->mute != 0;
    query->volume = info->volume;
}

struct Success
{
    PulseConnection* connection = nullptr;
    int success = 0;
};

void collectSuccess(pa_context*, int success, void* data)
{
    auto* result = static_cast<Success*>(data);
    result->success = success;
    result->connection->signal();
}

bool contains(const char* text, const char* part)
{
    return text && QString::fromUtf8(text).contains(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

PulseAudioOutputs::PulseAudioOutputs(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

AudioOutputs::Device PulseAudioOutputs::deviceFrom(const pa_sink_info& info)
{
    Device device;
    device.id = info.index + 1;
    if (info.description && *info.description)
        device.name = QString::fromUtf8(info.description);
    if (info.name && *info.name)
        device.uid = QString::fromUtf8(info.name);
    device.transport = PulseAudioDevices::transportFor(info.proplist);
    const char* formFactor
        = info.proplist ? pa_proplist_gets(info.proplist, PA_PROP_DEVICE_FORM_FACTOR) : nullptr;
    if (formFactor
        && (qstrcmp(formFactor, "headphone") == 0 || qstrcmp(formFactor, "headset") == 0
            || qstrcmp(formFactor, "hands-free") == 0))
        device.route = OutputRoute::headphones;
    if (const pa_sink_port_info* port = info.active_port) {
        switch (port->type) {
        case PA_DEVICE_PORT_TYPE_HEADPHONES:
        case PA_DEVICE_PORT_TYPE_HEADSET:
        case PA_DEVICE_PORT_TYPE_EARPIECE:
        case PA_DEVICE_PORT_TYPE_HANDSFREE:
            device.route = OutputRoute::headphones;
            break;
        case PA_DEVICE_PORT_TYPE_SPEAKER:
            device.route = OutputRoute::speakers;
            break;
        case PA_DEVICE_PORT_TYPE_HDMI:
            device.transport = AudioTransport::hdmi;
            break;
        default:
            // Servers before port types name the route only.
            if (contains(port->name, "headphone") || contains(port->name, "headset"))
                device.route = OutputRoute::headphones;
            else if (contains(port->name, "hdmi"))
                device.transport = AudioTransport::hdmi;
            else if (contains(port->name, "speaker"))
                device.route = OutputRoute::speakers;
            break;
        }
    }
    return device;
}

std::optional<std::vector<AudioOutputs::Device>> PulseAudioOutputs::devices()
{
    if (!m_connection->ensureConnected())
        return std::nullopt;
    PulseConnection::Lock lock(*m_connection);
    SinkQuery query { m_connection.get(), {}, false, {} };
    if (!m_connection->await(
            pa_context_get_sink_info_list(m_connection->context(), collectSink, &query)))
        return std::nullopt;
    return query.devices;
}

std::optional<PulseAudioOutputs::Sink> PulseAudioOutputs::sink(quint32 id)
{
    if (id == 0 || !m_connection->ensureConnected())
        return std::nullopt;
    PulseConnection::Lock lock(*m_connection);
    SinkQuery query { m_connection.get(), {}, false, {} };
    m_connection->await(
        pa_context_get_sink_info_by_index(m_connection->context(), id - 1, collectSink, &query));
    if (query.devices.empty())
        return std::nullopt;
    return Sink { query.devices.front(), query.muted, query.volume };
}

std::optional<AudioOutputs::Device> PulseAudioOutputs::device(quint32 id)
{
    const auto found = sink(id);
    if (!found)
        return std::nullopt;
    return found->device;
}

std::optional<quint32> PulseAudioOutputs::defaultOutputDevice()
{
    if (!m_connection->ensureConnected())
        return std::nullopt;
    PulseConnection::Lock lock(*m_connection);
    const auto defaults = m_connection->askDefaults();
    if (!defaults)
        return std::nullopt;
    if (defaults->sink.isEmpty())
        return 0u;
    SinkQuery query { m_connection.get(), {}, false, {} };
    m_connection->await(pa_context_get_sink_info_by_name(
        m_connection->context(), defaults->sink.constData(), collectSink, &query));
    if (query.devices.empty())
        return 0u;
    return query.devices.front().id;
}

bool PulseAudioOutputs::hasSettableMute(quint32 id)
{
    return sink(id).has_value();
}

std::optional<bool> PulseAudioOutputs::mute(quint32 id)
{
    const auto found = sink(id);
    if (!found)
        return std::nullopt;
    return found->muted;
}

bool PulseAudioOutputs::setMute(quint32 id, bool muted)
{
    if (id == 0 || !m_connection->ensureConnected())
        return false;
    PulseConnection::Lock lock(*m_connection);
    Success result { m_connection.get() };
    if (!m_connection->await(pa_context_set_sink_mute_by_index(
            m_connection->context(), id - 1, muted ? 1 : 0, collectSuccess, &result)))
        return false;
    return result.success != 0;
}

std::optional<float> PulseAudioOutputs::volume(quint32 id)
{
    const auto found = sink(id);
    if (!found || !pa_cvolume_valid(&found->volume))
        return std::nullopt;
    return float(double(pa_cvolume_max(&found->volume)) / double(PA_VOLUME_NORM));
}

bool PulseAudioOutputs::setVolume(quint32 id, float volume)
{
    auto found = sink(id);
    if (!found || !pa_cvolume_valid(&found->volume) || volume < 0.0f)
        return false;
    // Scaled, so that the balance between channels stays.
    pa_cvolume target = found->volume;
    pa_cvolume_scale(&target, pa_volume_t(double(volume) * double(PA_VOLUME_NORM) + 0.5));
    PulseConnection::Lock lock(*m_connection);
    Success result { m_connection.get() };
    if (!m_connection->await(pa_context_set_sink_volume_by_index(
            m_connection->context(), id - 1, &target, collectSuccess, &result)))
        return false;
    return result.success != 0;
}

} // namespace lumavert
