#include "platform/linux/PulseAudioInput.h"
#include "base/HandOver.h"

#include <QCoreApplication>

#include <algorithm>

namespace lumavert {
namespace {

// The first fragment, 5 ms: a source that runs at its streams' latency hands over the first
// data one or two fragments after the stream comes, and key-down waits for it. It runs this
// short only until that first buffer, and again from key-up, which waits for the last one.
constexpr quint32 firstFragmentFrames = 80;
// Only streams of short buffers, which someone waits on, start short: a long-buffered
// recording's dates are matched with another track's, and widening its fragment later moved
// them by a tenth of a second.
constexpr quint32 shortStartUpToFrames = 1600;

} // namespace

PulseAudioInput::PulseAudioInput(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
    m_connection->captureMade();
}

PulseAudioInput::~PulseAudioInput()
{
    close();
    if (m_defaultObserver)
        m_connection->removeObserver(m_defaultObserver);
    m_connection->captureEnded();
}

AudioFormat PulseAudioInput::captureFormat()
{
    return AudioFormat { 16000, 1, AudioFormat::SampleFormat::int16, true };
}

AudioFormat PulseAudioInput::inputFormat()
{
    if (!m_connection->ensureConnected())
        return {};
    PulseConnection::Lock lock(*m_connection);
    struct Query
    {
        PulseConnection* connection;
        QString name;
        bool found = false;
    } query { m_connection.get(), {} };
    // The default as the server has it now, and whether that source really exists.
    const auto defaults = m_connection->askDefaults();
    if (!defaults || defaults->source.isEmpty())
        return {};
    query.name = QString::fromUtf8(defaults->source);
    const QByteArray name = defaults->source;
    m_connection->await(pa_context_get_source_info_by_name(
        m_connection->context(), name.constData(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* query = static_cast<Query*>(data);
            if (!eol && info)
                query->found = true;
            query->connection->signal();
        },
        &query));
    if (!query.found)
        return {};
    m_source = query.name;
    if (!m_defaultObserver) {
        m_defaultObserver = m_connection->observeDefaultSource([this](const QString& name) {
            if (name != m_source && m_running)
                announceConfigurationChange();
        });
    }
    return captureFormat();
}

QString PulseAudioInput::sourceName() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_source;
}

tl::expected<void, QString> PulseAudioInput::open(
    const AudioFormat& format, quint32 bufferFrames, Callback callback)
{
    if (!(format == captureFormat()))
        return tl::make_unexpected(QStringLiteral("unsupported stream format"));
    if (!m_connection->ensureConnected() || m_source.isEmpty())
        return tl::make_unexpected(QStringLiteral("sound server unreachable"));
    PulseConnection::Lock lock(*m_connection);
    if (m_stream)
        return tl::make_unexpected(QStringLiteral("the stream is already open"));
    const pa_sample_spec spec { PA_SAMPLE_S16LE, 16000, 1 };
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    m_stream = pa_stream_new_with_proplist(
        m_connection->context(), "Dictation", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_stream)
        return tl::make_unexpected(
            QString::fromUtf8(pa_strerror(pa_context_errno(m_connection->context()))));
    pa_stream_set_read_callback(m_stream, &PulseAudioInput::streamRead, this);
    pa_stream_set_state_callback(m_stream, &PulseAudioInput::streamState, this);
    m_callback = std::move(callback);
    m_dates.reset();
    m_bufferFrames = bufferFrames;
    m_announced = false;
    // Only made here, not connected: a connected stream, even paused, is a recording the
    // desktop shows. The start connects it on the connection and source already found.
    return {};
}

tl::expected<void, QString> PulseAudioInput::connectStream(bool corked)
{
    // With the lock held.
    if (!m_stream)
        return tl::make_unexpected(QStringLiteral("the stream is not open"));
    if (m_connected)
        return {};
    // The first fragment is short: key-down waits for it whole. The asked size follows it.
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize
        = (m_bufferFrames <= shortStartUpToFrames ? std::min(m_bufferFrames, firstFragmentFrames)
                                                  : m_bufferFrames)
        * 2;
    m_widened = attributes.fragsize >= m_bufferFrames * 2;
    // Timing updates give the latency that dates each buffer's first frame.
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE
        | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
        | (corked ? PA_STREAM_START_CORKED : 0));
    const QByteArray source = m_source.toUtf8();
    if (pa_stream_connect_record(m_stream, source.constData(), &attributes, flags) < 0)
        return tl::make_unexpected(
            QString::fromUtf8(pa_strerror(pa_context_errno(m_connection->context()))));
    const bool settled = m_connection->waitUntil(
        [this] {
            const auto state = pa_stream_get_state(m_stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        3000);
    if (!settled || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return tl::make_unexpected(QStringLiteral("the recording stream did not start: ")
            + QString::fromUtf8(pa_strerror(pa_context_errno(m_connection->context()))));
    m_connected = true;
    return {};
}

tl::expected<void, QString> PulseAudioInput::start()
{
    PulseConnection::Lock lock(*m_connection);
    if (auto connected = connectStream(false); !connected)
        return connected;
    if (pa_stream_is_corked(m_stream) == 1) {
        if (!m_connection->await(pa_stream_cork(
                m_stream, 0,
                [](pa_stream*, int, void* self) { static_cast<PulseConnection*>(self)->signal(); },
                m_connection.get())))
            return tl::make_unexpected(QStringLiteral("the recording stream could not be resumed"));
    }
    m_running = true;
    return {};
}

void PulseAudioInput::stop()
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_running)
        return;
    m_running = false;
    if (m_stream && m_connected && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        if (pa_operation* operation = pa_stream_cork(m_stream, 1, nullptr, nullptr))
            pa_operation_unref(operation);
    }
}

void PulseAudioInput::shortenBuffers()
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_running || !m_stream || !m_connected || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    // Not widened again by the next read.
    m_widened = true;
    pa_buffer_attr attributes = *pa_stream_get_buffer_attr(m_stream);
    attributes.fragsize = firstFragmentFrames * 2;
    if (pa_operation* operation
        = pa_stream_set_buffer_attr(m_stream, &attributes, nullptr, nullptr))
        pa_operation_unref(operation);
}

bool PulseAudioInput::isRunning() const
{
    return m_running;
}

void PulseAudioInput::close()
{
    PulseConnection::Lock lock(*m_connection);
    m_running = false;
    releaseStream();
    m_callback = {};
}

void PulseAudioInput::releaseStream()
{
    if (!m_stream)
        return;
    m_connection->forgetSettled(this);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    if (m_connected)
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_connected = false;
}

void PulseAudioInput::announceConfigurationChange()
{
    // On the event thread with its lock held: stop here, tell the owner elsewhere.
    m_running = false;
    if (m_announced)
        return;
    m_announced = true;
    if (m_stream && m_connected && PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        if (pa_operation* operation = pa_stream_cork(m_stream, 1, nullptr, nullptr))
            pa_operation_unref(operation);
    }
    auto* application = QCoreApplication::instance();
    if (!application)
        return;
    // Weak: the announcement may outlive the graph, which may go on the main thread.
    postTo(application, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            emit self->configurationChanged();
    });
}

void PulseAudioInput::streamRead(pa_stream* stream, size_t, void* self)
{
    auto* input = static_cast<PulseAudioInput*>(self);
    if (input->m_connection->isPaced()) {
        // Called for each fragment, a few milliseconds each: all of a wake-up's go over at once.
        input->m_connection->whenSettled(input, [input] {
            if (input->m_stream)
                input->readAll(input->m_stream);
        });
        return;
    }
    input->readAll(stream);
}

void PulseAudioInput::readAll(pa_stream* stream)
{
    auto* input = this;
    if (input->m_connection->isPaced()) {
        input->m_batch.read(stream, input->m_dates, 2, 16000,
            [input](const void* data, quint32 frames, quint64 date) {
                if (input->m_running && input->m_callback)
                    input->m_callback(AudioBufferView { captureFormat(), data, frames, date });
            });
    }
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // A hole (data == nullptr) carries no samples.
        if (data && input->m_running && input->m_callback) {
            const quint32 frames = quint32(bytes / 2);
            const AudioBufferView view { captureFormat(), data, frames,
                input->m_dates.date(stream, frames, 16000) };
            input->m_callback(view);
        }
        pa_stream_drop(stream);
    }
    if (!input->m_widened) {
        input->m_widened = true;
        pa_buffer_attr attributes = *pa_stream_get_buffer_attr(stream);
        attributes.fragsize = input->m_bufferFrames * 2;
        if (pa_operation* operation
            = pa_stream_set_buffer_attr(stream, &attributes, nullptr, nullptr))
            pa_operation_unref(operation);
    }
}

void PulseAudioInput::streamState(pa_stream* stream, void* self)
{
    auto* input = static_cast<PulseAudioInput*>(self);
    input->m_connection->signal();
    const auto state = pa_stream_get_state(stream);
    // The source went away (the stream may not move), or the server dropped it.
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && input->m_connected)
        input->announceConfigurationChange();
}

} // namespace lumavert
