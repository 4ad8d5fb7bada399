#pragma once

#include "core/dictation/DictationStage.h"

#include <qcoro/qcorotask.h>

namespace lumavert {

// The start of the microphone once the talk key is down: the optional live session with its
// partial texts, and the engine start.
class CaptureStart : public DictationStage
{
public:
    using DictationStage::DictationStage;

    void start();

private:
    static QCoro::Task<void> openLiveSession(
        DictationStageHost::Ref host, std::shared_ptr<DictationRun> run);
};

} // namespace lumavert
