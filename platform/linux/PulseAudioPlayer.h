#pragma once

#include "platform/AudioPlayer.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulsePlayback.h"

#include <memory>

namespace lumavert {

// A recording played as one playback stream on the process's one sound-server connection, as
// the cues are, so that replaying a dictation loads no second audio library. The stream is
// written from the chosen second to the end, drained and closed; its position is the server's
// own playback clock.
class PulseAudioPlayer final : public AudioPlayer
{
public:
    explicit PulseAudioPlayer(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());
    ~PulseAudioPlayer() override;

    bool play(std::shared_ptr<const Sound> sound, double fromSeconds) override;
    void stop() override;
    bool isPlaying() const override;
    double position() const override;

private:
    std::shared_ptr<PulseConnection> m_connection;
    // Touched with the connection's lock held.
    std::unique_ptr<PulsePlayback> m_playback;
    double m_startSeconds = 0;
    double m_length = 0;
};

} // namespace lumavert
