#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace lumavert {

// The system's spelling dictionaries. Language tags use underscores ("en_US", "de").
class SpellChecker
{
public:
    virtual ~SpellChecker() = default;

    // The languages a dictionary is installed for.
    virtual QStringList availableLanguages() = 0;
    // Whether the word is spelled correctly in the language; false for a language without a
    // dictionary.
    virtual bool isCorrect(const QString& word, const QString& language) = 0;

    static std::shared_ptr<SpellChecker> current();
    static void install(std::shared_ptr<SpellChecker> checker);
};

} // namespace lumavert
