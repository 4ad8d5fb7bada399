#include "platform/linux/PulseCuePlayer.h"

#include <QThreadPool>

#include <algorithm>

namespace lumavert {

struct PulseCuePlayer::Stream
{
    PulseCuePlayer* owner = nullptr;
    std::shared_ptr<const Sound> sound;
    pa_stream* stream = nullptr;
    qsizetype written = 0;
    bool draining = false;
    // Kept so that a stream stopped early never hears from its drain again.
    pa_operation* drain = nullptr;
};

PulseCuePlayer::PulseCuePlayer(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

PulseCuePlayer::~PulseCuePlayer()
{
    PulseConnection::Lock lock(*m_connection);
    while (!m_streams.empty())
        release(m_streams.begin()->second);
}

int PulseCuePlayer::playing() const
{
    PulseConnection::Lock lock(*m_connection);
    return int(m_streams.size());
}

void PulseCuePlayer::play(const std::shared_ptr<const Sound>& sound)
{
    if (!sound || sound->sampleRate <= 0 || sound->channels <= 0 || sound->samples.isEmpty())
        return;
    // The microphone's preparation connects; a cue never waits for a connection on the main
    // thread, so without one it is dropped and a connection is made in the background.
    if (!m_connection->isConnected()) {
        QThreadPool::globalInstance()->start(
            [connection = m_connection] { connection->ensureConnected(); });
        return;
    }
    PulseConnection::Lock lock(*m_connection);
    // Another thread may be connecting again meanwhile.
    pa_context* context = m_connection->context();
    if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
        return;
    if (const auto found = m_streams.find(sound.get()); found != m_streams.end())
        release(found->second);
    const pa_sample_spec spec { PA_SAMPLE_S16LE, uint32_t(sound->sampleRate),
        uint8_t(std::min(sound->channels, int(PA_CHANNELS_MAX))) };
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    pa_stream* stream
        = pa_stream_new_with_proplist(context, "Sound cue", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream)
        return;
    auto* playing = new Stream { this, sound, stream };
    m_streams[sound.get()] = playing;
    pa_stream_set_state_callback(stream, &PulseCuePlayer::streamState, playing);
    pa_stream_set_write_callback(stream, &PulseCuePlayer::streamWrite, playing);
    if (pa_stream_connect_playback(stream, nullptr, nullptr, pa_stream_flags_t(0), nullptr, nullptr)
        < 0)
        release(playing);
}

void PulseCuePlayer::release(Stream* playing)
{
    if (playing->drain) {
        pa_operation_cancel(playing->drain);
        pa_operation_unref(playing->drain);
    }
    pa_stream_set_write_callback(playing->stream, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(playing->stream);
    if (state == PA_STREAM_CREATING) {
        // The server makes the stream all the same, and a stream not yet made cannot be
        // disconnected: it is closed as soon as it is ready.
        pa_stream_set_state_callback(playing->stream, &PulseCuePlayer::closeWhenMade, nullptr);
    } else {
        pa_stream_set_state_callback(playing->stream, nullptr, nullptr);
        if (state == PA_STREAM_READY)
            pa_stream_disconnect(playing->stream);
        pa_stream_unref(playing->stream);
    }
    const auto found = playing->owner->m_streams.find(playing->sound.get());
    if (found != playing->owner->m_streams.end() && found->second == playing)
        playing->owner->m_streams.erase(found);
    delete playing;
}

void PulseCuePlayer::streamState(pa_stream* stream, void* self)
{
    auto* playing = static_cast<Stream*>(self);
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        playing->owner->release(playing);
}

void PulseCuePlayer::closeWhenMade(pa_stream* stream, void*)
{
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        pa_stream_disconnect(stream);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        break;
    default:
        break;
    }
}

void PulseCuePlayer::streamWrite(pa_stream* stream, size_t bytes, void* self)
{
    auto* playing = static_cast<Stream*>(self);
    const QByteArray& samples = playing->sound->samples;
    const qsizetype left = samples.size() - playing->written;
    const qsizetype chunk = std::min<qsizetype>(left, qsizetype(bytes));
    if (chunk > 0) {
        // The library copies what it is given.
        if (pa_stream_write(stream, samples.constData() + playing->written, size_t(chunk), nullptr,
                0, PA_SEEK_RELATIVE)
            < 0) {
            playing->owner->release(playing);
            return;
        }
        playing->written += chunk;
    }
    if (playing->written >= samples.size() && !playing->draining) {
        playing->draining = true;
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        playing->drain = pa_stream_drain(stream, &PulseCuePlayer::drained, playing);
    }
}

void PulseCuePlayer::drained(pa_stream*, int, void* self)
{
    auto* playing = static_cast<Stream*>(self);
    // Done: nothing left to cancel.
    if (playing->drain) {
        pa_operation_unref(playing->drain);
        playing->drain = nullptr;
    }
    playing->owner->release(playing);
}

} // namespace lumavert
