#include "platform/linux/EnchantSpellChecker.h"

#include <enchant.h>

namespace lumavert {

#define LUMAVERT_ENCHANT_FUNCTIONS(X)                                                              \
    X(enchant_broker_init)                                                                         \
    X(enchant_broker_free)                                                                         \
    X(enchant_broker_list_dicts)                                                                   \
    X(enchant_broker_dict_exists)                                                                  \
    X(enchant_broker_request_dict)                                                                 \
    X(enchant_broker_free_dict)                                                                    \
    X(enchant_dict_check)

struct EnchantSpellChecker::Api
{
    LUMAVERT_ENCHANT_FUNCTIONS(LUMAVERT_LAZY_FIELD)
};

namespace {

void addLanguage(const char* tag, const char*, const char*, const char*, void* data)
{
    auto* languages = static_cast<QStringList*>(data);
    const QString language = QString::fromUtf8(tag);
    if (!languages->contains(language))
        languages->append(language);
}

bool resolve(LazyLibrary& library, EnchantSpellChecker::Api& api)
{
    bool complete = true;
    LUMAVERT_ENCHANT_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
    return complete;
}

} // namespace

EnchantSpellChecker::EnchantSpellChecker(const char* library)
    : m_library({ library ? library : LUMAVERT_ENCHANT_LIBRARY })
{
}

EnchantSpellChecker::~EnchantSpellChecker()
{
    if (!m_broker)
        return;
    for (auto* dict : std::as_const(m_dictionaries)) {
        if (dict)
            m_api->enchant_broker_free_dict(m_broker, dict);
    }
    m_api->enchant_broker_free(m_broker);
}

bool EnchantSpellChecker::ready()
{
    if (!m_tried) {
        m_tried = true;
        auto api = std::make_unique<Api>();
        if (resolve(m_library, *api)) {
            m_api = std::move(api);
            m_broker = m_api->enchant_broker_init();
        }
    }
    return m_broker != nullptr;
}

QStringList EnchantSpellChecker::availableLanguages()
{
    std::lock_guard lock(m_mutex);
    QStringList languages;
    if (ready())
        m_api->enchant_broker_list_dicts(m_broker, addLanguage, &languages);
    return languages;
}

str_enchant_dict* EnchantSpellChecker::dictionary(const QString& language)
{
    if (const auto found = m_dictionaries.constFind(language); found != m_dictionaries.cend())
        return *found;
    const QByteArray tag = language.toUtf8();
    EnchantDict* dict = m_api->enchant_broker_dict_exists(m_broker, tag.constData())
        ? m_api->enchant_broker_request_dict(m_broker, tag.constData())
        : nullptr;
    m_dictionaries.insert(language, dict);
    return dict;
}

bool EnchantSpellChecker::isCorrect(const QString& word, const QString& language)
{
    std::lock_guard lock(m_mutex);
    if (word.isEmpty() || !ready())
        return false;
    EnchantDict* dict = dictionary(language);
    if (!dict)
        return false;
    const QByteArray utf8 = word.toUtf8();
    return m_api->enchant_dict_check(dict, utf8.constData(), utf8.size()) == 0;
}

} // namespace lumavert
