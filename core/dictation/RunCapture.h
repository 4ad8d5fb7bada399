#pragma once

#include "base/CancelToken.h"
#include "base/SharedTask.h"
#include "core/dictation/NoiseFloorEstimator.h"
#include "core/input/AudioCaptureResult.h"
#include "core/input/AudioCapturing.h"

#include <memory>
#include <optional>

namespace lumavert {

// The microphone side of one dictation: its engine while it records, the stop once it was asked
// for, and the meter readings the stop and the silence checks go by.
struct RunCapture
{
    // Until key-up or a cancel takes it.
    std::shared_ptr<AudioCapturing> engine;
    // The take being stopped, until the dictation goes on with it.
    std::optional<SharedTask<AudioCaptureResult>> stopping;
    float latestLevel = 0;
    NoiseFloorEstimator noiseFloor { 600 };
    bool noiseHandling = false;
    // The 30-minute cap's warning and stop.
    CancelToken cap;

    // The meter level at or above which the user counts as still talking.
    float trailingThreshold() const;
    // At or above the threshold and above `roomDB`, the floor the hold measured: a fan or hum as
    // loud as a voice holds its level, a voice rises over it. The tail's own levels are left out
    // of the room, or a voice held on after key-up would become it.
    bool stillTalking(float level, std::optional<double> roomDB) const;
};

} // namespace lumavert
