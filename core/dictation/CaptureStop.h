#pragma once

#include "base/SharedTask.h"
#include "core/dictation/DictationOutcome.h"
#include "core/dictation/DictationStage.h"
#include "core/input/AudioCaptureResult.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// The take of a dictation once the microphone stopped, and the local decision whether anything
// was said, before any upload. A take that holds no speech ends the dictation here.
class CaptureStop : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // The take to transcribe; none when the dictation ended on the way.
    QCoro::Task<std::optional<AudioCaptureResult>> take(SharedTask<AudioCaptureResult> stop);

private:
    bool judgeLocally(const AudioCaptureResult& result);
    QCoro::Task<bool> speechLikely();
    void closeSilent(SilenceReason reason, bool discard);
};

} // namespace lumavert
