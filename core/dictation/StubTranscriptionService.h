#pragma once

#include "core/dictation/TranscriptionServicing.h"

namespace lumavert {

// Lets the dictation core run without a network: answers at once with a placeholder naming the
// recording's length. Never fails.
class StubTranscriptionService final : public TranscriptionServicing
{
public:
    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override;

    static QString placeholder(double durationSeconds);
};

} // namespace lumavert
