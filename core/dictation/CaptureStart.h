#pragma once

#include "core/dictation/DictationStage.h"

#include "core/input/AudioCapturing.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// The start of the microphone once the talk key is down: the optional live session with its
// partial texts and the engine start, made before the dictation's start is told, then what
// follows it once the dictation is warming.
class CaptureStart : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // What the engine's start gave, and the hint the capture service had for it.
    struct Started
    {
        tl::expected<void, CaptureStartError> result;
        std::optional<QString> hint;
    };
    // Starts the run's engine (it must have one).
    Started startEngine();
    // The dictation goes on from the engine's start, or without one when `started` is none (no
    // engine) or the dictation moved on meanwhile.
    void finish(const std::optional<Started>& started);

private:
    static QCoro::Task<void> openLiveSession(
        DictationStageHost::Ref host, std::shared_ptr<DictationRun> run);
};

} // namespace lumavert
