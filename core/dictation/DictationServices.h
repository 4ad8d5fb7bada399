#pragma once

#include "base/TextInserting.h"
#include "core/dictation/DictationAgent.h"
#include "core/dictation/DictationCapture.h"
#include "core/dictation/DictationContextSource.h"
#include "core/dictation/DictationSettings.h"
#include "core/dictation/DictationSnippets.h"
#include "core/dictation/DictationTranscription.h"
#include "core/finishing/DictationFinishing.h"
#include "platform/Clock.h"

#include <memory>

namespace lumavert {

// What the application hands the dictation at construction; none of it changes afterwards. A
// missing service leaves out what it serves: no capture engine, no finishing, no snippets, no
// agent requests, an empty context.
struct DictationServices
{
    std::shared_ptr<DictationCapture> capture;
    std::shared_ptr<DictationTranscription> transcription;
    std::shared_ptr<DictationFinishing> finishing;
    std::shared_ptr<DictationSnippets> snippets;
    std::shared_ptr<DictationAgent> agent;
    std::shared_ptr<DictationContextSource> context;
    std::shared_ptr<TextInserting> insertion;
    // The stored settings when not given.
    std::shared_ptr<DictationSettings> settings;
    // Wall time and sleeps; the system clock when not given.
    Clock* clock = nullptr;
};

} // namespace lumavert
