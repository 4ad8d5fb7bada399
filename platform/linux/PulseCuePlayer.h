#pragma once

#include "platform/CuePlayer.h"
#include "platform/linux/PulseConnection.h"

#include <map>

namespace lumavert {

// Cues as playback streams on the process's one sound-server connection, so that no second
// client library's event loop runs beside the capture's. Each play writes the whole sound and
// lets the stream drain on the connection's thread.
class PulseCuePlayer final : public CuePlayer
{
public:
    explicit PulseCuePlayer(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());
    ~PulseCuePlayer() override;

    void play(const std::shared_ptr<const Sound>& sound) override;

    // Streams still connected; for tests.
    int playing() const;

private:
    struct Stream;
    // With the connection's lock held.
    void release(Stream* stream);

    static void streamState(pa_stream* stream, void* self);
    // A released stream the server was still making.
    static void closeWhenMade(pa_stream* stream, void*);
    static void streamWrite(pa_stream* stream, size_t bytes, void* self);
    static void drained(pa_stream* stream, int success, void* self);

    std::shared_ptr<PulseConnection> m_connection;
    // Touched with the connection's lock held.
    std::map<const Sound*, Stream*> m_streams;
};

} // namespace lumavert
