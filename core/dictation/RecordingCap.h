#pragma once

#include "core/dictation/DictationStage.h"

namespace lumavert {

// The 30-minute cap of a recording: a warning a minute before, then the stop. Both go with the
// run's cap token, which key-up and a cancel cancel.
class RecordingCap : public DictationStage
{
public:
    static constexpr double capSeconds = 1800.0;

    using DictationStage::DictationStage;

    void arm();
};

} // namespace lumavert
