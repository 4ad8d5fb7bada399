#pragma once

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumavert::TranslateLanguages {

// The target languages Translate offers, in the picker's order.
const QStringList& all();
// Tags whose variants differ enough that their name carries the region or script.
const QSet<QString>& regionalTags();
// English names that win over the platform's.
const QHash<QString, QString>& fixedNames();

// The English name of a language tag for lists and prompts ("es-419" → "Spanish (Latin America)",
// "ar-SA" → "Arabic"); the tag as given when no name is known. "_" reads as "-".
QString displayName(const QString& tag);

// The English name of the tag's language without its region ("es-419" → "Spanish"), except that
// "fa-AF" is "Dari" and "fa-Latn" is "Finglish".
QString shortName(const QString& tag);

// The language's name in that language, first letter upper-cased; the English display name
// when the platform has none.
QString nativeName(const QString& tag);

// The name of the tag's language in `locale`, its first letter upper-cased in that locale;
// empty when the platform has no name for it.
QString nameIn(const QString& tag, const QLocale& locale);

} // namespace lumavert::TranslateLanguages
