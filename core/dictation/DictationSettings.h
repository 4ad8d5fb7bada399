#pragma once

#include "base/ReplacementEngine.h"
#include "base/WritingMode.h"

#include <QDateTime>
#include <QList>

namespace lumavert {

// The user's settings and dictionary as a dictation reads them. Called on the main thread.
class DictationSettings
{
public:
    virtual ~DictationSettings() = default;

    virtual bool doubleTapLock() = 0;
    virtual WritingMode writingMode() = 0;
    virtual bool noiseHandlingEnabled() = 0;
    virtual bool matchChatLanguage() = 0;
    virtual QList<ReplacementEngine::Rule> replacementRules() = 0;
    // How many vocabulary terms a finishing request carries, and how many recent corrections.
    virtual int vocabularyTermCount(const QDateTime& now) = 0;
    virtual int recentCorrectionCount() = 0;
};

} // namespace lumavert
