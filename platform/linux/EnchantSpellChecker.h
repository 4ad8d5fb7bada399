#pragma once

#include "platform/LazyLibrary.h"
#include "platform/SpellChecker.h"

#include <QHash>

#include <memory>
#include <mutex>

struct str_enchant_broker;
struct str_enchant_dict;

namespace lumavert {

// Spelling through enchant-2 and its providers (hunspell dictionaries on Debian). The library and
// its providers are opened at the first question; without them no language is available.
class EnchantSpellChecker final : public SpellChecker
{
public:
    // `library`: the file name to open; null for the one the build was made against.
    explicit EnchantSpellChecker(const char* library = nullptr);
    ~EnchantSpellChecker() override;
    EnchantSpellChecker(const EnchantSpellChecker&) = delete;
    EnchantSpellChecker& operator=(const EnchantSpellChecker&) = delete;

    QStringList availableLanguages() override;
    bool isCorrect(const QString& word, const QString& language) override;

    struct Api;

private:
    bool ready();
    str_enchant_dict* dictionary(const QString& language);

    std::mutex m_mutex;
    LazyLibrary m_library;
    std::unique_ptr<Api> m_api;
    bool m_tried = false;
    str_enchant_broker* m_broker = nullptr;
    QHash<QString, str_enchant_dict*> m_dictionaries;
};

} // namespace lumavert
