#include "platform/linux/PulsePlayback.h"

#include <algorithm>
#include <utility>

namespace lumavert {

std::unique_ptr<PulsePlayback> PulsePlayback::start(pa_context* context, const char* name,
    const char* role, Format format, QByteArray samples, qsizetype fromByte, bool timing,
    std::function<void()> ended)
{
    if (format.sampleRate <= 0 || format.channels <= 0 || format.channels > int(PA_CHANNELS_MAX))
        return nullptr;
    const pa_sample_spec spec { PA_SAMPLE_S16LE, uint32_t(format.sampleRate),
        uint8_t(format.channels) };
    pa_proplist* properties = pa_proplist_new();
    if (role)
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, role);
    pa_stream* stream = pa_stream_new_with_proplist(context, name, &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream)
        return nullptr;
    std::unique_ptr<PulsePlayback> playback(
        new PulsePlayback(stream, std::move(samples), fromByte, std::move(ended)));
    const auto flags = timing
        ? pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE)
        : pa_stream_flags_t(0);
    if (pa_stream_connect_playback(stream, nullptr, nullptr, flags, nullptr, nullptr) < 0)
        return nullptr;
    return playback;
}

PulsePlayback::PulsePlayback(
    pa_stream* stream, QByteArray samples, qsizetype fromByte, std::function<void()> ended)
    : m_stream(stream)
    , m_samples(std::move(samples))
    , m_written(std::clamp<qsizetype>(fromByte, 0, m_samples.size()))
    , m_ended(std::move(ended))
{
    pa_stream_set_state_callback(m_stream, &PulsePlayback::streamState, this);
    pa_stream_set_write_callback(m_stream, &PulsePlayback::streamWrite, this);
}

PulsePlayback::~PulsePlayback()
{
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
    }
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(m_stream);
    if (state == PA_STREAM_CREATING) {
        // The server makes the stream all the same, and a stream not yet made cannot be
        // disconnected: it is closed as soon as it is ready.
        pa_stream_set_state_callback(m_stream, &PulsePlayback::closeWhenMade, nullptr);
    } else {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        if (state == PA_STREAM_READY)
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
}

std::optional<double> PulsePlayback::playedSeconds() const
{
    pa_usec_t played = 0;
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY
        || pa_stream_get_time(m_stream, &played) < 0)
        return std::nullopt;
    return double(played) / 1e6;
}

void PulsePlayback::end()
{
    // Called last: the owner may destroy this object, and the function with it.
    if (const std::function<void()> ended = std::exchange(m_ended, nullptr))
        ended();
}

void PulsePlayback::streamState(pa_stream* stream, void* self)
{
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        static_cast<PulsePlayback*>(self)->end();
}

void PulsePlayback::closeWhenMade(pa_stream* stream, void*)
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

void PulsePlayback::streamWrite(pa_stream* stream, size_t bytes, void* self)
{
    auto* playing = static_cast<PulsePlayback*>(self);
    const qsizetype left = playing->m_samples.size() - playing->m_written;
    const qsizetype chunk = std::min<qsizetype>(left, qsizetype(bytes));
    if (chunk > 0) {
        // The library copies what it is given.
        if (pa_stream_write(stream, playing->m_samples.constData() + playing->m_written,
                size_t(chunk), nullptr, 0, PA_SEEK_RELATIVE)
            < 0) {
            playing->end();
            return;
        }
        playing->m_written += chunk;
    }
    if (playing->m_written >= playing->m_samples.size() && !playing->m_draining) {
        playing->m_draining = true;
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        playing->m_drain = pa_stream_drain(stream, &PulsePlayback::drained, playing);
    }
}

void PulsePlayback::drained(pa_stream*, int, void* self)
{
    auto* playing = static_cast<PulsePlayback*>(self);
    // Done: nothing left to cancel.
    if (playing->m_drain) {
        pa_operation_unref(playing->m_drain);
        playing->m_drain = nullptr;
    }
    playing->end();
}

} // namespace lumavert
