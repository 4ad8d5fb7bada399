#pragma once

#include "base/TranscriptionResult.h"
#include "core/dictation/DictationStage.h"
#include "core/dictation/FinishedText.h"
#include "core/dictation/TranscriptRoute.h"

#include <qcoro/qcorotask.h>

namespace lumavert {

// The last stage of a dictation that produced text: its record, the insertion into the focused
// application, and the outcome the dictation ends with.
class ResultInsertion : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // `heard` is the transcript as it came, `routed` as its route left it.
    QCoro::Task<void> insert(TranscriptionResult heard, TranscriptionResult routed,
        FinishedText finished, TranscriptRoute route);
    QCoro::Task<void> insertText(QString text, bool agentReply);
};

} // namespace lumavert
