#pragma once

#include "platform/AudioPlayer.h"

#include <memory>

class QAudioSink;
class QBuffer;

namespace lumavert {

// A sound as one buffer pulled by a Qt audio sink on the default output.
class QtAudioPlayer final : public AudioPlayer
{
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;

    bool play(std::shared_ptr<const Sound> sound, double fromSeconds) override;
    void stop() override;
    bool isPlaying() const override;
    double position() const override;

private:
    std::shared_ptr<const Sound> m_sound;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    double m_startSeconds = 0;
};

} // namespace lumavert
