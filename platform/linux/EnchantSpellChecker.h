#pragma once

#include "platform/SpellChecker.h"

#include <QHash>

#include <mutex>

struct str_enchant_broker;
struct str_enchant_dict;

namespace lumavert {

// Spelling through enchant-2 and its providers (hunspell dictionaries on Debian).
class EnchantSpellChecker final : public SpellChecker
{
public:
    EnchantSpellChecker();
    ~EnchantSpellChecker() override;
    EnchantSpellChecker(const EnchantSpellChecker&) = delete;
    EnchantSpellChecker& operator=(const EnchantSpellChecker&) = delete;

    QStringList availableLanguages() override;
    bool isCorrect(const QString& word, const QString& language) override;

private:
    str_enchant_dict* dictionary(const QString& language);

    std::mutex m_mutex;
    str_enchant_broker* m_broker = nullptr;
    QHash<QString, str_enchant_dict*> m_dictionaries;
};

} // namespace lumavert
