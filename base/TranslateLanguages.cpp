#include "base/TranslateLanguages.h"

#include <unicode/uloc.h>

#include <QHash>
#include <QSet>

#include <array>

namespace lumavert::TranslateLanguages {
namespace {

QString hyphenated(const QString& tag)
{
    QString t = tag;
    t.replace(QLatin1Char('_'), QLatin1Char('-'));
    return t;
}

QString languageCode(const QString& tag)
{
    return tag.section(QLatin1Char('-'), 0, 0);
}

// ICU's locale identifier for a BCP-47 tag ("es-419" → "es_419").
QByteArray icuLocaleId(const QString& tag)
{
    std::array<char, ULOC_FULLNAME_CAPACITY> id {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray utf8 = tag.toUtf8();
    uloc_forLanguageTag(utf8.constData(), id.data(), int32_t(id.size()), nullptr, &status);
    if (U_FAILURE(status))
        return utf8;
    return QByteArray(id.data());
}

QString fromUChars(const UChar* text, int32_t length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// ICU echoes an unknown code back with a warning; that is no name.
QString localizedName(const QString& tag, bool wholeIdentifier, const char* displayLocale)
{
    if (tag.isEmpty())
        return {};
    const QByteArray id = icuLocaleId(tag);
    std::array<UChar, 256> buffer {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = wholeIdentifier ? uloc_getDisplayName(id.constData(), displayLocale,
                               buffer.data(), int32_t(buffer.size()), &status)
                                           : uloc_getDisplayLanguage(id.constData(), displayLocale,
                                               buffer.data(), int32_t(buffer.size()), &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return {};
    const QString name = fromUChars(buffer.data(), length);
    if (name.compare(tag, Qt::CaseInsensitive) == 0
        || name.compare(QString::fromLatin1(id), Qt::CaseInsensitive) == 0)
        return {};
    return name;
}

QString englishName(const QString& tag, bool wholeIdentifier)
{
    return localizedName(tag, wholeIdentifier, "en_US");
}

} // namespace

// The tables are never destroyed: tasks on the thread pool may still read them while the
// process exits.
const QHash<QString, QString>& fixedNames()
{
    static const auto& names = *new const QHash<QString, QString> {
        { QStringLiteral("fa-AF"), QStringLiteral("Dari") },
        { QStringLiteral("fa-Latn"), QStringLiteral("Finglish") },
        { QStringLiteral("es-419"), QStringLiteral("Spanish (Latin America)") },
        { QStringLiteral("zh-CN"), QStringLiteral("Chinese (Simplified)") },
        { QStringLiteral("zh-TW"), QStringLiteral("Chinese (Traditional)") },
        { QStringLiteral("sr-Cyrl"), QStringLiteral("Serbian (Cyrillic)") },
        { QStringLiteral("sr-Latn"), QStringLiteral("Serbian (Latin)") },
    };
    return names;
}

const QSet<QString>& regionalTags()
{
    static const auto& tags
        = *new const QSet<QString> { "en-US", "en-GB", "en-AU", "es-ES", "es-419", "pt-BR", "pt-PT",
              "fr-FR", "fr-CA", "zh-CN", "zh-TW", "ar-EG", "fa-AF", "sr-Cyrl", "sr-Latn" };
    return tags;
}

const QStringList& all()
{
    static const auto& tags = *new const QStringList { "en-US", "en-GB", "en-AU", "es-ES", "es-419",
        "pt-BR", "pt-PT", "fr-FR", "fr-CA", "zh-CN", "zh-TW", "ar-SA", "ar-EG", "fa-IR", "fa-AF",
        "sr-Cyrl", "sr-Latn", "de-DE", "it-IT", "nl-NL", "sv-SE", "nb-NO", "da-DK", "fi-FI",
        "is-IS", "pl-PL", "cs-CZ", "sk-SK", "hu-HU", "ro-RO", "bg-BG", "el-GR", "uk-UA", "ru-RU",
        "hr-HR", "sl-SI", "lt-LT", "lv-LV", "et-EE", "ga-IE", "cy-GB", "ca-ES", "eu-ES", "gl-ES",
        "tr-TR", "az-AZ", "ka-GE", "hy-AM", "kk-KZ", "uz-UZ", "tg-TJ", "ps-AF", "ur-PK", "he-IL",
        "hi-IN", "bn-BD", "pa-IN", "gu-IN", "mr-IN", "ta-IN", "te-IN", "kn-IN", "ml-IN", "th-TH",
        "vi-VN", "id-ID", "ms-MY", "fil-PH", "ja-JP", "ko-KR", "sw-KE", "am-ET", "af-ZA", "zu-ZA" };
    return tags;
}

QString displayName(const QString& tag)
{
    const QString t = hyphenated(tag);
    if (const auto fixed = fixedNames().constFind(t); fixed != fixedNames().constEnd())
        return *fixed;
    const QString name
        = regionalTags().contains(t) ? englishName(t, true) : englishName(languageCode(t), false);
    return name.isEmpty() ? tag : name;
}

QString shortName(const QString& tag)
{
    const QString t = hyphenated(tag);
    if (t == QLatin1String("fa-Latn"))
        return QStringLiteral("Finglish");
    if (t == QLatin1String("fa-AF"))
        return QStringLiteral("Dari");
    const QString name = englishName(languageCode(t), false);
    return name.isEmpty() ? displayName(t) : name;
}

QString nativeName(const QString& tag)
{
    const QByteArray own = icuLocaleId(tag);
    const bool whole = regionalTags().contains(tag);
    const QString name = localizedName(whole ? tag : languageCode(tag), whole, own.constData());
    if (name.isEmpty())
        return displayName(tag);
    const char32_t first = name.at(0).isHighSurrogate() && name.size() > 1
        ? QChar::surrogateToUcs4(name.at(0), name.at(1))
        : name.at(0).unicode();
    const int firstLength = QChar::requiresSurrogates(first) ? 2 : 1;
    return QString::fromUcs4(&first, 1).toUpper() + name.mid(firstLength);
}

QString nameIn(const QString& tag, const QLocale& locale)
{
    const QByteArray display = icuLocaleId(locale.bcp47Name());
    const QString name = localizedName(languageCode(hyphenated(tag)), false, display.constData());
    if (name.isEmpty())
        return {};
    const int firstLength = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return locale.toUpper(name.left(firstLength)) + name.mid(firstLength);
}

} // namespace lumavert::TranslateLanguages
