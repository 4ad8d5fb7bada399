#pragma once

#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationStageHost.h"
#include "core/input/AudioCaptureResult.h"
#include "core/input/AudioCapturing.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumavert {

// The stop of the microphone at key-up. While the user is still talking it first carries the
// capture on, until a quarter second of quiet, 1.5 seconds at most, or the dictation's end.
class TrailingCapture
{
public:
    static QCoro::Task<AudioCaptureResult> stop(DictationStageHost& host,
        std::shared_ptr<DictationRun> run, std::shared_ptr<AudioCapturing> engine, bool trailing);

private:
    static QCoro::Task<void> carry(DictationStageHost::Ref host, std::shared_ptr<DictationRun> run,
        std::shared_ptr<AudioCapturing> engine);
};

} // namespace lumavert
