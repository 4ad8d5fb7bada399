#include "core/meetings/LanguageTags.h"

#include "base/TranslateLanguages.h"

#include <QSet>

namespace lumavert::LanguageTags {

QString normalized(const QString& tag)
{
    QString text = tag.trimmed();
    // "ll_CC.charset@modifier": the modifier may come before or after the charset.
    const qsizetype cut = [&] {
        qsizetype at = text.size();
        for (const QChar mark : { QLatin1Char('.'), QLatin1Char('@') }) {
            const qsizetype found = text.indexOf(mark);
            if (found >= 0 && found < at)
                at = found;
        }
        return at;
    }();
    text.truncate(cut);
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    return text;
}

QString baseCode(const QString& tag)
{
    const QString text = normalized(tag);
    const QStringList pieces = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? text : pieces.first()).toLower();
}

std::optional<QString> supportedLanguage(const QString& tag)
{
    const QString wanted = normalized(tag);
    const QStringList& all = TranslateLanguages::all();
    for (const QString& candidate : all)
        if (candidate.compare(wanted, Qt::CaseInsensitive) == 0)
            return candidate;
    const QString base = baseCode(wanted);
    if (base.isEmpty())
        return std::nullopt;
    for (const QString& candidate : all)
        if (baseCode(candidate) == base)
            return candidate;
    return std::nullopt;
}

QStringList suggestedLanguages(const QStringList& preferred, const QStringList& recent)
{
    QStringList tags;
    for (const QString& language : preferred)
        if (const auto supported = supportedLanguage(language))
            tags.append(*supported);
    tags.append(recent);
    // English as the common fallback, and no other language the user has never chosen.
    tags.append(QStringLiteral("en-US"));
    tags.removeDuplicates();
    return tags;
}

bool isForeign(
    const std::optional<QString>& tag, const QStringList& preferred, const QStringList& recent)
{
    if (!tag)
        return false;
    QSet<QString> own;
    for (const QString& language : preferred)
        own.insert(baseCode(language));
    for (const QString& language : recent)
        own.insert(baseCode(language));
    return !own.contains(baseCode(*tag));
}

QString defaultTarget(const std::optional<QString>& spoken, const QStringList& suggested)
{
    const QString fallback = QStringLiteral("en-US");
    if (!spoken)
        return suggested.isEmpty() ? fallback : suggested.first();
    const QString base = baseCode(*spoken);
    for (const QString& tag : suggested)
        if (baseCode(tag) != base)
            return tag;
    return fallback;
}

} // namespace lumavert::LanguageTags
