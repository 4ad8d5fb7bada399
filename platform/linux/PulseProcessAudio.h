#pragma once

#include "platform/ProcessAudio.h"
#include "platform/linux/PulseConnection.h"

namespace lumavert {

// Programs from the sound server's streams: a program plays while one of its playback streams
// runs (is not paused) and records while one of its capture streams runs from a source that is
// not an output's monitor. A program is its process id and application id; it is listed at its
// first stream.
class PulseProcessAudio final : public ProcessAudio
{
public:
    explicit PulseProcessAudio(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());

    std::vector<AudioProcessSnapshot> processes() override;
    Watch watchRecording(std::function<void()> changed) override;
    bool watching() const override;

    // The application id a stream's properties name: the desktop-file id when the program or
    // its sandbox gives one, else the executable's name.
    static QString applicationID(const pa_proplist* properties);

private:
    std::shared_ptr<PulseConnection> m_connection;
};

} // namespace lumavert
