#pragma once

#include "platform/AudioPlayer.h"

#include <vector>

namespace lumavert {

// Plays nothing: keeps what it was given, and plays until stopped or `finish()`.
class FakeAudioPlayer final : public AudioPlayer
{
public:
    bool play(std::shared_ptr<const Sound> sound, double fromSeconds) override
    {
        if (refuse)
            return false;
        played.push_back(sound);
        playing = true;
        at = fromSeconds;
        return true;
    }
    void stop() override
    {
        playing = false;
        ++stops;
    }
    bool isPlaying() const override { return playing; }
    double position() const override { return at; }

    void finish() { playing = false; }

    bool refuse = false;
    bool playing = false;
    double at = 0;
    int stops = 0;
    std::vector<std::shared_ptr<const Sound>> played;
};

} // namespace lumavert
