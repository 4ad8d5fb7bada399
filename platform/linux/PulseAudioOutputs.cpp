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

template<typename Request>
std::optional<std::vector<PulseAudioOutputs::Sink>> PulseAudioOutputs::sinks(Request request)
{
    std::vector<Sink> found;
    if (!m_connection->collect<pa_sink_info>(request, [&](const pa_sink_info& info) {
            found.push_back({ deviceFrom(info), info.mute != 0, info.volume });
        }))
        return std::nullopt;
    return found;
}

AudioOutputs::Device PulseAudioOutputs::deviceFrom(const pa_sink_info& info)
{
    Device device = PulseAudioDevices::describedBy<Device>(info);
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
    const auto found = sinks([](pa_context* context, pa_sink_info_cb_t callback, void* data) {
        return pa_context_get_sink_info_list(context, callback, data);
    });
    if (!found)
        return std::nullopt;
    std::vector<Device> devices;
    devices.reserve(found->size());
    for (const Sink& sink : *found)
        devices.push_back(sink.device);
    return devices;
}

std::optional<PulseAudioOutputs::Sink> PulseAudioOutputs::sink(quint32 id)
{
    if (id == 0)
        return std::nullopt;
    const auto found = sinks([id](pa_context* context, pa_sink_info_cb_t callback, void* data) {
        return pa_context_get_sink_info_by_index(context, id - 1, callback, data);
    });
    if (!found || found->empty())
        return std::nullopt;
    return found->front();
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
    std::optional<PulseConnection::Defaults> defaults;
    {
        PulseConnection::Lock lock(*m_connection);
        defaults = m_connection->askDefaults();
    }
    if (!defaults)
        return std::nullopt;
    if (defaults->sink.isEmpty())
        return 0u;
    const QByteArray name = defaults->sink;
    const auto found = sinks([&name](pa_context* context, pa_sink_info_cb_t callback, void* data) {
        return pa_context_get_sink_info_by_name(context, name.constData(), callback, data);
    });
    if (!found)
        return std::nullopt;
    // The default went away since it was named.
    if (found->empty())
        return 0u;
    return found->front().device.id;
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
