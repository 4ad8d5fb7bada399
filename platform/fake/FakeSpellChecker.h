#pragma once

#include "platform/SpellChecker.h"

#include <QHash>
#include <QSet>

namespace lumavert {

// Dictionaries held in memory: per language, the words spelled correctly (lower case).
class FakeSpellChecker final : public SpellChecker
{
public:
    void addLanguage(const QString& language, const QStringList& words)
    {
        m_words[language] = QSet<QString>(words.begin(), words.end());
    }
    QStringList availableLanguages() override { return m_words.keys(); }
    bool isCorrect(const QString& word, const QString& language) override
    {
        return m_words.value(language).contains(word.toLower());
    }

private:
    QHash<QString, QSet<QString>> m_words;
};

} // namespace lumavert
