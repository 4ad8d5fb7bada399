#pragma once

#include "core/dictation/DictationSettings.h"

namespace lumavert {

// The settings and dictionary as stored for the user.
class StoredDictationSettings : public DictationSettings
{
public:
    bool doubleTapLock() override;
    WritingMode writingMode() override;
    bool noiseHandlingEnabled() override;
    bool matchChatLanguage() override;
    QList<ReplacementEngine::Rule> replacementRules() override;
    int vocabularyTermCount(const QDateTime& now) override;
    int recentCorrectionCount() override;
};

} // namespace lumavert
