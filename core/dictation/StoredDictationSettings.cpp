#include "core/dictation/StoredDictationSettings.h"

#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"

#include <algorithm>

namespace lumavert {

namespace {

// The byte budget of the vocabulary a finishing request carries, and the most recent
// corrections it quotes.
constexpr int vocabularyBudget = 2048;
constexpr qsizetype correctionsSent = 10;

} // namespace

bool StoredDictationSettings::doubleTapLock()
{
    return SettingsStore().doubleTapLock();
}

WritingMode StoredDictationSettings::writingMode()
{
    return SettingsStore().writingMode();
}

bool StoredDictationSettings::noiseHandlingEnabled()
{
    return SettingsStore().experimentalNoiseHandling();
}

bool StoredDictationSettings::matchChatLanguage()
{
    return SettingsStore().matchChatLanguage();
}

QList<ReplacementEngine::Rule> StoredDictationSettings::replacementRules()
{
    return DictionaryStore::replacementRules();
}

int StoredDictationSettings::vocabularyTermCount(const QDateTime& now)
{
    return int(DictionaryStore::vocabularyTerms(vocabularyBudget, now).size());
}

int StoredDictationSettings::recentCorrectionCount()
{
    return int(std::min(DictionaryStore::recentCorrections().size(), correctionsSent));
}

} // namespace lumavert
