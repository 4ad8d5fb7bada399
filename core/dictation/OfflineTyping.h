#pragma once

#include "core/dictation/DictationStage.h"

#include <qcoro/qcorotask.h>

namespace lumavert {

// Typing a dictation recognised on this computer when the network is gone.
class OfflineTyping : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // Whether the dictation was settled here: typed, or ended on the way.
    QCoro::Task<bool> type();
};

} // namespace lumavert
