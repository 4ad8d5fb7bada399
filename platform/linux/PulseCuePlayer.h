#pragma once

#include "platform/CuePlayer.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulsePlayback.h"

#include <map>
#include <memory>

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
    struct Playing
    {
        // Held so that no other sound takes its address while it plays.
        std::shared_ptr<const Sound> sound;
        std::unique_ptr<PulsePlayback> playback;
    };

    std::shared_ptr<PulseConnection> m_connection;
    // Touched with the connection's lock held.
    std::map<const Sound*, Playing> m_streams;
};

} // namespace lumavert
