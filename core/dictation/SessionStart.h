#pragma once

#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationStageHost.h"
#include "core/input/AudioCapturing.h"

#include <memory>

namespace lumavert {

// The start of a dictation at the talk key: its folder, record and context, the side readings
// started for it and its capture engine, whose reports go to the dictation that made it.
class SessionStart
{
public:
    explicit SessionStart(DictationStageHost& host);

    // Whether a dictation started; a running one, secure input or a missing folder refuse it.
    bool begin();
    // Reads the target of a running dictation (the context and the readings started for it) and
    // writes it into its record; called once the microphone started, or would have.
    static void readTarget(DictationStageHost& host, const std::shared_ptr<DictationRun>& run);

private:
    void installEngineHandlers(AudioCapturing& engine, const std::shared_ptr<DictationRun>& run);

    DictationStageHost& m_host;
};

} // namespace lumavert
