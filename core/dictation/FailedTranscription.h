#pragma once

#include "base/TranscriptionServicing.h"
#include "core/dictation/DictationOutcome.h"
#include "core/dictation/DictationStage.h"

#include <qcoro/qcorotask.h>

namespace lumavert {

// How a dictation ends when its transcription failed: silence when nothing was said, the
// request's own failure, typed on this computer or queued when offline, else the failure.
class FailedTranscription : public DictationStage
{
public:
    using DictationStage::DictationStage;

    QCoro::Task<void> end(TranscriptionFailure failure);

private:
    void endSilent(SilenceReason reason, bool discard);
};

} // namespace lumavert
