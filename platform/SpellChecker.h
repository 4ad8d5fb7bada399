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
    // Lets go of the dictionaries loaded so far, which hold megabytes each; a later question
    // loads its language's again.
    virtual void releaseDictionaries() { }

    static std::shared_ptr<SpellChecker> current();
    static void install(std::shared_ptr<SpellChecker> checker);
};

} // namespace lumavert
