#pragma once

#include "platform/CuePlayer.h"

#include <vector>

namespace lumavert {

// Keeps every sound it is asked to play, in order.
class FakeCuePlayer final : public CuePlayer
{
public:
    void play(const std::shared_ptr<const Sound>& sound) override { played.push_back(sound); }

    std::vector<std::shared_ptr<const Sound>> played;
};

} // namespace lumavert
