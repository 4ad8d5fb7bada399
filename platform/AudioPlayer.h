#pragma once

#include <QByteArray>

#include <memory>

namespace lumavert {

// Plays one recording at a time on the default output, with its position, for replaying kept
// audio. Main thread; calls return at once.
class AudioPlayer
{
public:
    struct Sound
    {
        int sampleRate = 0;
        int channels = 0;
        // Interleaved signed 16-bit little-endian samples.
        QByteArray samples;
    };

    virtual ~AudioPlayer() = default;

    // Stops what plays and plays `sound` from `fromSeconds`; false when the output refused it.
    virtual bool play(std::shared_ptr<const Sound> sound, double fromSeconds) = 0;
    virtual void stop() = 0;
    // False again once the sound has played to its end.
    virtual bool isPlaying() const = 0;
    // Seconds into the sound.
    virtual double position() const = 0;

    // The process's player; until one is installed, one that never starts.
    static std::shared_ptr<AudioPlayer> current();
    static void install(std::shared_ptr<AudioPlayer> player);
};

} // namespace lumavert
