#pragma once

#include "base/TranscriptionResult.h"
#include "core/dictation/DictationStage.h"
#include "core/dictation/TranscriptRoute.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// What a transcript is for. A transcript-only request is answered with it and an agent's own
// answer ends the dictation here; everything else goes on to be finished and typed, its text in
// `result` as the route left it.
class TranscriptRouting : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // None when the dictation ended here or on the way.
    QCoro::Task<std::optional<TranscriptRoute>> route(TranscriptionResult& result);

private:
    void recordAppliedRules(const TranscriptionResult& result);
    void answerRequest(const TranscriptionResult& result);
    void endAnswered(const TranscriptionResult& result);
};

} // namespace lumavert
