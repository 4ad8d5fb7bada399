#include "platform/linux/EnchantSpellChecker.h"

#include <enchant.h>

namespace lumavert {
namespace {

void addLanguage(const char* tag, const char*, const char*, const char*, void* data)
{
    auto* languages = static_cast<QStringList*>(data);
    const QString language = QString::fromUtf8(tag);
    if (!languages->contains(language))
        languages->append(language);
}

} // namespace

EnchantSpellChecker::EnchantSpellChecker()
    : m_broker(enchant_broker_init())
{
}

EnchantSpellChecker::~EnchantSpellChecker()
{
    if (!m_broker)
        return;
    for (auto* dict : std::as_const(m_dictionaries)) {
        if (dict)
            enchant_broker_free_dict(m_broker, dict);
    }
    enchant_broker_free(m_broker);
}

QStringList EnchantSpellChecker::availableLanguages()
{
    std::lock_guard lock(m_mutex);
    QStringList languages;
    if (m_broker)
        enchant_broker_list_dicts(m_broker, addLanguage, &languages);
    return languages;
}

str_enchant_dict* EnchantSpellChecker::dictionary(const QString& language)
{
    if (const auto found = m_dictionaries.constFind(language); found != m_dictionaries.cend())
        return *found;
    const QByteArray tag = language.toUtf8();
    EnchantDict* dict = enchant_broker_dict_exists(m_broker, tag.constData())
        ? enchant_broker_request_dict(m_broker, tag.constData())
        : nullptr;
    m_dictionaries.insert(language, dict);
    return dict;
}

bool EnchantSpellChecker::isCorrect(const QString& word, const QString& language)
{
    std::lock_guard lock(m_mutex);
    if (!m_broker || word.isEmpty())
        return false;
    EnchantDict* dict = dictionary(language);
    if (!dict)
        return false;
    const QByteArray utf8 = word.toUtf8();
    return enchant_dict_check(dict, utf8.constData(), utf8.size()) == 0;
}

} // namespace lumavert
