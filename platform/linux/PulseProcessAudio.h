#pragma once

#include "platform/ProcessAudio.h"
#include "platform/linux/PulseConnection.h"

#include <mutex>
#include <optional>

namespace lumavert {

// Programs from the sound server's streams: a program plays while one of its playback streams
// runs (is not paused) and records while one of its capture streams runs from a source that is
// not an output's monitor. A program is its process id and application id; it is listed at its
// first stream.
class PulseProcessAudio final : public ProcessAudio
{
    Q_OBJECT
public:
    explicit PulseProcessAudio(
        std::shared_ptr<PulseConnection> connection = PulseConnection::shared());
    ~PulseProcessAudio() override;

    std::vector<AudioProcessSnapshot> processes() override;
    bool watching() const override;

    // The application id a stream's properties name: the desktop-file id when the program or
    // its sandbox gives one, else the executable's name.
    static QString applicationID(const pa_proplist* properties);

protected:
    // The server's record streams are followed from the first connection on.
    void connectNotify(const QMetaMethod& signal) override;

private:
    std::shared_ptr<PulseConnection> m_connection;
    std::mutex m_mutex;
    std::optional<PulseConnection::ObserverId> m_observer;
};

} // namespace lumavert
