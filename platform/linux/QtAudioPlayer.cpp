#include "platform/linux/QtAudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>

namespace lumavert {

QtAudioPlayer::QtAudioPlayer() = default;

QtAudioPlayer::~QtAudioPlayer()
{
    stop();
}

bool QtAudioPlayer::play(std::shared_ptr<const Sound> sound, double fromSeconds)
{
    stop();
    if (!sound || sound->sampleRate <= 0 || sound->channels <= 0)
        return false;
    QAudioFormat format;
    format.setSampleRate(sound->sampleRate);
    format.setChannelCount(sound->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    m_sound = std::move(sound);
    const qint64 frameBytes = qint64(m_sound->channels) * 2;
    const qint64 frames = m_sound->samples.size() / frameBytes;
    const qint64 from
        = std::clamp(qint64(std::max(fromSeconds, 0.0) * m_sound->sampleRate), qint64(0), frames);
    m_startSeconds = double(from) / m_sound->sampleRate;
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(m_sound->samples);
    m_buffer->open(QIODevice::ReadOnly);
    m_buffer->seek(from * frameBytes);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(m_buffer.get());
    if (m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void QtAudioPlayer::stop()
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_buffer.reset();
    m_sound.reset();
    m_startSeconds = 0;
}

bool QtAudioPlayer::isPlaying() const
{
    if (!m_sink)
        return false;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::ActiveState)
        return true;
    // Idle before the buffer is drained is an underrun, not the end.
    return state == QAudio::IdleState && m_buffer && !m_buffer->atEnd();
}

double QtAudioPlayer::position() const
{
    if (!m_sink)
        return 0;
    return m_startSeconds + double(m_sink->processedUSecs()) / 1e6;
}

} // namespace lumavert
