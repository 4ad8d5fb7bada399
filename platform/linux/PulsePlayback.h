#pragma once

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// One sound played on a stream of the process's sound-server connection: written from a byte
// offset to its end, drained, then closed. Every call, the constructor and the destructor
// included, is made with the connection's lock held; `ended` runs on the connection's thread,
// once, when the sound has drained or the stream failed, and may destroy this object.
class PulsePlayback
{
public:
    struct Format
    {
        int sampleRate = 0;
        int channels = 0;
    };

    // Null when the server would not make the stream. `role` names the stream's media role;
    // `timing` keeps the server's playback clock, for `playedSeconds`.
    static std::unique_ptr<PulsePlayback> start(pa_context* context, const char* name,
        const char* role, Format format, QByteArray samples, qsizetype fromByte, bool timing,
        std::function<void()> ended);
    ~PulsePlayback();
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    // Seconds of the sound the server has played since the stream began; none before it knows.
    std::optional<double> playedSeconds() const;

private:
    PulsePlayback(
        pa_stream* stream, QByteArray samples, qsizetype fromByte, std::function<void()> ended);
    void end();

    static void streamState(pa_stream* stream, void* self);
    // A stream closed before the server had made it.
    static void closeWhenMade(pa_stream* stream, void*);
    static void streamWrite(pa_stream* stream, size_t bytes, void* self);
    static void drained(pa_stream* stream, int success, void* self);

    pa_stream* m_stream;
    QByteArray m_samples;
    qsizetype m_written;
    bool m_draining = false;
    // Kept so that a stream closed early never hears from its drain again.
    pa_operation* m_drain = nullptr;
    std::function<void()> m_ended;
};

} // namespace lumavert
