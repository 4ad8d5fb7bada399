#include "platform/linux/PulseAudioPlayer.h"

#include <algorithm>

namespace lumavert {

PulseAudioPlayer::PulseAudioPlayer(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection))
{
}

PulseAudioPlayer::~PulseAudioPlayer()
{
    PulseConnection::Lock lock(*m_connection);
    m_playback.reset();
}

bool PulseAudioPlayer::play(std::shared_ptr<const Sound> sound, double fromSeconds)
{
    stop();
    if (!sound || sound->sampleRate <= 0 || sound->channels <= 0)
        return false;
    // Asked for by the user's click: a short wait for the server rather than no sound.
    if (!m_connection->ensureConnected())
        return false;
    PulseConnection::Lock lock(*m_connection);
    pa_context* context = m_connection->context();
    if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
        return false;
    const qint64 frameBytes = qint64(sound->channels) * 2;
    const qint64 frames = sound->samples.size() / frameBytes;
    const qint64 from
        = std::clamp(qint64(std::max(fromSeconds, 0.0) * sound->sampleRate), qint64(0), frames);
    m_playback = PulsePlayback::start(context, "Recording", nullptr,
        { sound->sampleRate, sound->channels }, sound->samples, qsizetype(from * frameBytes), true,
        [this] { m_playback.reset(); });
    if (!m_playback)
        return false;
    m_startSeconds = double(from) / sound->sampleRate;
    m_length = double(frames) / sound->sampleRate;
    return true;
}

void PulseAudioPlayer::stop()
{
    PulseConnection::Lock lock(*m_connection);
    m_playback.reset();
}

bool PulseAudioPlayer::isPlaying() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_playback != nullptr;
}

double PulseAudioPlayer::position() const
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_playback)
        return 0;
    const auto played = m_playback->playedSeconds();
    return std::min(m_startSeconds + played.value_or(0), m_length);
}

} // namespace lumavert
