#include "platform/linux/PulseProcessAudio.h"
#include "base/HandOver.h"

#include <QMetaMethod>

#include <set>

namespace lumavert {
namespace {

struct Stream
{
    quint32 index = 0;
    qint32 pid = 0;
    QString applicationID;
    bool running = false;
    quint32 source = PA_INVALID_INDEX;
};

struct Streams
{
    PulseConnection* connection = nullptr;
    std::vector<Stream> playing;
    std::vector<Stream> recording;
    std::set<quint32> monitors;
};

qint32 processID(const pa_proplist* properties)
{
    const char* value
        = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!value)
        return 0;
    bool ok = false;
    const int pid = QByteArray(value).toInt(&ok);
    return ok && pid > 0 ? pid : 0;
}

void collectSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* data)
{
    auto* streams = static_cast<Streams*>(data);
    if (eol != 0 || !info) {
        streams->connection->signal();
        return;
    }
    streams->playing.push_back(Stream { info->index, processID(info->proplist),
        PulseProcessAudio::applicationID(info->proplist), info->corked == 0, PA_INVALID_INDEX });
}

void collectSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* data)
{
    auto* streams = static_cast<Streams*>(data);
    if (eol != 0 || !info) {
        streams->connection->signal();
        return;
    }
    // A stream without a client is the server's own (a loopback module), no program's.
    streams->recording.push_back(Stream { info->index, processID(info->proplist),
        PulseProcessAudio::applicationID(info->proplist),
        info->corked == 0 && info->client != PA_INVALID_INDEX, info->source });
}

void collectSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* streams = static_cast<Streams*>(data);
    if (eol != 0 || !info) {
        streams->connection->signal();
        return;
    }
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        streams->monitors.insert(info->index);
}

} // namespace

PulseProcessAudio::PulseProcessAudio(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

PulseProcessAudio::~PulseProcessAudio()
{
    // Ends the calls before the connection can go.
    if (m_observer)
        m_connection->removeObserver(*m_observer);
}

QString PulseProcessAudio::applicationID(const pa_proplist* properties)
{
    if (!properties)
        return {};
    for (const char* key : { PA_PROP_APPLICATION_ID, "pipewire.access.portal.app_id",
             PA_PROP_APPLICATION_PROCESS_BINARY }) {
        const char* value = pa_proplist_gets(properties, key);
        if (value && *value)
            return QString::fromUtf8(value);
    }
    return {};
}

std::vector<AudioProcessSnapshot> PulseProcessAudio::processes()
{
    if (!m_connection->ensureConnected())
        return {};
    Streams streams { m_connection.get(), {}, {}, {} };
    {
        PulseConnection::Lock lock(*m_connection);
        pa_context* context = m_connection->context();
        if (!m_connection->await(
                pa_context_get_sink_input_info_list(context, collectSinkInput, &streams))
            || !m_connection->await(
                pa_context_get_source_output_info_list(context, collectSourceOutput, &streams))
            || !m_connection->await(
                pa_context_get_source_info_list(context, collectSource, &streams)))
            return {};
    }

    std::vector<AudioProcessSnapshot> result;
    auto entry = [&result](const Stream& stream) -> AudioProcessSnapshot& {
        for (auto& process : result) {
            if (process.pid == stream.pid && process.bundleID == stream.applicationID)
                return process;
        }
        result.push_back(AudioProcessSnapshot {
            stream.index + 1, stream.pid, stream.applicationID, false, false });
        return result.back();
    };
    for (const auto& stream : streams.playing)
        entry(stream).output |= stream.running;
    for (const auto& stream : streams.recording) {
        // Listening to what an output plays is not using a microphone.
        entry(stream).input |= stream.running && !streams.monitors.contains(stream.source);
    }
    return result;
}

void PulseProcessAudio::connectNotify(const QMetaMethod& signal)
{
    if (signal != QMetaMethod::fromSignal(&ProcessAudio::recordingChanged))
        return;
    std::lock_guard lock(m_mutex);
    if (m_observer)
        return;
    // Told on the server's event thread; the receivers live on this object's.
    m_observer = m_connection->observeRecordStreams(
        [this] { postTo(this, [this] { emit recordingChanged(); }); });
}

bool PulseProcessAudio::watching() const
{
    return m_connection->isSubscribed();
}

} // namespace lumavert
