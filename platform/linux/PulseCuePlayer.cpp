#include "platform/linux/PulseCuePlayer.h"

#include <QThreadPool>

#include <algorithm>

namespace lumavert {

PulseCuePlayer::PulseCuePlayer(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

PulseCuePlayer::~PulseCuePlayer()
{
    PulseConnection::Lock lock(*m_connection);
    m_streams.clear();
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
    const Sound* key = sound.get();
    m_streams.erase(key);
    auto playback = PulsePlayback::start(context, "Sound cue", "event",
        { sound->sampleRate, std::min(sound->channels, int(PA_CHANNELS_MAX)) }, sound->samples, 0,
        false, [this, key] { m_streams.erase(key); });
    if (playback)
        m_streams[key] = Playing { sound, std::move(playback) };
}

} // namespace lumavert
