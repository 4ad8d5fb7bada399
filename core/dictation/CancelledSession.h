#pragma once

#include "base/SharedTask.h"
#include "core/dictation/DictationStage.h"
#include "core/input/AudioCaptureResult.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// The end of a cancelled dictation, once its microphone stopped: kept as a cancelled entry when
// it holds something worth keeping, otherwise removed without a trace.
class CancelledSession : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // `record` is the record as it was at the cancel.
    void end(const DictationRun::Record& record);

private:
    static QCoro::Task<void> awaitStop(DictationStageHost::Ref host,
        std::shared_ptr<DictationRun> run, SharedTask<AudioCaptureResult> stop,
        DictationRun::Record record);
    static void finish(DictationStageHost& host, const std::shared_ptr<DictationRun>& run,
        const std::optional<AudioCaptureResult>& result, const DictationRun::Record& record);
};

} // namespace lumavert
