#pragma once

#include "base/TranscriptionResult.h"
#include "base/TranscriptionServicing.h"
#include "core/dictation/DictationStage.h"
#include "core/input/AudioCaptureResult.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// One transcript for a take: the live result when it is usable, plausible and complete; else the
// upload, with a word-for-word retry of an implausible transcript. A failed transcription ends
// the dictation here.
class TranscriptChoice : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // None when the dictation ended on the way.
    QCoro::Task<std::optional<TranscriptionResult>> transcript(AudioCaptureResult take);

private:
    QCoro::Task<QStringList> hintWords();
    std::optional<TranscriptionResult> verifyRetry(
        const TranscriptionResult& first, const TranscriptionResult& retry, double speechSeconds);
    QCoro::Task<void> fail(TranscriptionFailure failure);
};

} // namespace lumavert
