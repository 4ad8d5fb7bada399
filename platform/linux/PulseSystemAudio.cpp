#include "platform/linux/PulseSystemAudio.h"
#include "base/HandOver.h"

#include <QMetaMethod>

namespace lumavert {
namespace {

constexpr quint32 tapRate = 16000;

int contextError(PulseConnection& connection)
{
    return connection.context() ? pa_context_errno(connection.context()) : PA_ERR_CONNECTIONREFUSED;
}

} // namespace

PulseSystemAudioTap::PulseSystemAudioTap(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
    m_connection->captureMade();
}

PulseSystemAudioTap::~PulseSystemAudioTap()
{
    stop();
    m_connection->captureEnded();
}

tl::expected<void, SystemAudioTap::Failure> PulseSystemAudioTap::start(Handler handler)
{
    if (!m_connection->ensureConnected())
        return tl::make_unexpected(Failure { Error::tap, PA_ERR_CONNECTIONREFUSED });
    PulseConnection::Lock lock(*m_connection);
    if (m_stream)
        return tl::make_unexpected(Failure { Error::start, PA_ERR_EXIST });
    const auto defaults = m_connection->askDefaults();
    if (!defaults || defaults->sink.isEmpty())
        return tl::make_unexpected(Failure { Error::noOutputDevice, 0 });
    struct Query
    {
        PulseConnection* connection;
        QByteArray monitor;
    } query { m_connection.get(), {} };
    const QByteArray sink = defaults->sink;
    m_connection->await(pa_context_get_sink_info_by_name(
        m_connection->context(), sink.constData(),
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* query = static_cast<Query*>(data);
            if (!eol && info && info->monitor_source_name)
                query->monitor = QByteArray(info->monitor_source_name);
            query->connection->signal();
        },
        &query));
    // A default that names no sink, or a sink without a monitor, is no output to follow.
    if (query.monitor.isEmpty())
        return tl::make_unexpected(Failure { Error::noOutputDevice, 0 });

    const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, tapRate, 1 };
    if (!pa_sample_spec_valid(&spec))
        return tl::make_unexpected(Failure { Error::format, 0 });
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Lumavert");
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Lumavert Meeting");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    m_stream = pa_stream_new_with_proplist(
        m_connection->context(), "Lumavert Meeting", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_stream)
        return tl::make_unexpected(Failure { Error::tap, contextError(*m_connection) });
    m_handler = std::move(handler);
    m_dates.reset();
    pa_stream_set_read_callback(m_stream, &PulseSystemAudioTap::streamRead, this);
    pa_stream_set_state_callback(m_stream, &PulseSystemAudioTap::streamState, this);

    // About 100 ms a buffer: the drain writes every 250 ms.
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = tapRate / 10 * sizeof(float);
    // Pinned to this monitor: a new default sink makes the owner start a new tap.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE
        | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(m_stream, query.monitor.constData(), &attributes, flags) < 0) {
        const int status = contextError(*m_connection);
        release();
        return tl::make_unexpected(Failure { Error::start, status });
    }
    const bool settled = m_connection->waitUntil(
        [this] {
            const auto state = pa_stream_get_state(m_stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        3000);
    if (!settled || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        const int status = settled ? contextError(*m_connection) : PA_ERR_TIMEOUT;
        release();
        return tl::make_unexpected(Failure { Error::start, status });
    }
    m_monitor = query.monitor;
    return {};
}

void PulseSystemAudioTap::stop()
{
    PulseConnection::Lock lock(*m_connection);
    release();
}

QByteArray PulseSystemAudioTap::monitorName() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_monitor;
}

void PulseSystemAudioTap::release()
{
    // With the lock held; the callbacks run only with it held, so none runs after this.
    if (m_stream) {
        m_connection->forgetSettled(this);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        if (pa_stream_get_state(m_stream) != PA_STREAM_UNCONNECTED)
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    m_handler = {};
    m_monitor.clear();
}

void PulseSystemAudioTap::streamRead(pa_stream* stream, size_t, void* self)
{
    auto* tap = static_cast<PulseSystemAudioTap*>(self);
    if (tap->m_connection->isPaced()) {
        // Called for each fragment, a few milliseconds each: all of a wake-up's go over at once.
        tap->m_connection->whenSettled(tap, [tap] {
            if (tap->m_stream)
                tap->readAll(tap->m_stream);
        });
        return;
    }
    tap->readAll(stream);
}

void PulseSystemAudioTap::readAll(pa_stream* stream)
{
    auto* tap = this;
    if (tap->m_connection->isPaced()) {
        const AudioFormat format { double(tapRate), 1, AudioFormat::SampleFormat::float32, true };
        tap->m_batch.read(stream, tap->m_dates, sizeof(float), tapRate,
            [tap, &format](const void* data, quint32 frames, quint64 date) {
                if (tap->m_handler)
                    tap->m_handler(AudioBufferView { format, data, frames, date });
            });
    }
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data && tap->m_handler) {
            const quint32 frames = quint32(bytes / sizeof(float));
            const AudioBufferView view {
                AudioFormat { double(tapRate), 1, AudioFormat::SampleFormat::float32, true },
                data,
                frames,
                tap->m_dates.date(stream, frames, tapRate),
            };
            tap->m_handler(view);
        }
        pa_stream_drop(stream);
    }
}

void PulseSystemAudioTap::streamState(pa_stream*, void* self)
{
    static_cast<PulseSystemAudioTap*>(self)->m_connection->signal();
}

PulseSystemAudio::PulseSystemAudio(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

PulseSystemAudio::~PulseSystemAudio()
{
    std::lock_guard lock(m_mutex);
    if (m_observer)
        m_connection->removeObserver(m_observer);
}

std::unique_ptr<SystemAudioTap> PulseSystemAudio::makeTap()
{
    return std::make_unique<PulseSystemAudioTap>(m_connection);
}

void PulseSystemAudio::connectNotify(const QMetaMethod& signal)
{
    if (signal != QMetaMethod::fromSignal(&SystemAudio::defaultOutputChanged))
        return;
    // Held throughout, so that two first connections on two threads set up one observer.
    std::lock_guard lock(m_mutex);
    if (m_observer || !m_connection->ensureConnected())
        return;
    // The observer runs on the server's event thread; receivers hear it on this object's own.
    m_observer = m_connection->observeDefaultSink(
        [this](const QString&) { postTo(this, [this] { emit defaultOutputChanged(); }); });
}

} // namespace lumavert
