#pragma once

#include <QByteArray>

#include <memory>

namespace lumavert {

// Plays short sounds, the cues of a dictation, on the default output. Main thread; every call
// returns at once and never waits for the sound server.
class CuePlayer
{
public:
    struct Sound
    {
        int sampleRate = 0;
        int channels = 0;
        // Interleaved signed 16-bit little-endian samples.
        QByteArray samples;
    };

    virtual ~CuePlayer() = default;

    // From its beginning; the same sound still playing stops first, others play on.
    virtual void play(const std::shared_ptr<const Sound>& sound) = 0;

    static std::shared_ptr<CuePlayer> current();
    static void install(std::shared_ptr<CuePlayer> player);
};

} // namespace lumavert
