#pragma once

#include "base/DictationContext.h"
#include "base/TranscriptionResult.h"
#include "core/dictation/DictationStage.h"
#include "core/dictation/FinishedText.h"
#include "core/dictation/TranscriptRoute.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// The text a routed transcript is typed as. Plain dictation gets its word fix, the user's style
// in the target, the language to write in, and finishing under a deadline that grows with the
// text; every other route is typed as it is.
class TranscriptFinishing : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // None when the dictation ended on the way.
    QCoro::Task<std::optional<FinishedText>> finish(
        TranscriptionResult& result, TranscriptRoute route);

    // The local writing style of a text for its target.
    static QString localTouches(const QString& text, const DictationContext& context);

private:
    QCoro::Task<bool> fixWords(TranscriptionResult& result);
    QCoro::Task<bool> sampleStyle();
    QCoro::Task<std::optional<FinishedText>> finishUnderDeadline(
        TranscriptionResult result, DictationContext context);
};

} // namespace lumavert
