#pragma once

#include <QString>

namespace lumavert::TranslateLanguages {

// The English name of a language tag for lists and prompts ("es-419" → "Spanish (Latin America)",
// "ar-SA" → "Arabic"); the tag as given when no name is known. "_" reads as "-".
QString displayName(const QString& tag);

// The English name of the tag's language without its region ("es-419" → "Spanish"), except that
// "fa-AF" is "Dari" and "fa-Latn" is "Finglish".
QString shortName(const QString& tag);

} // namespace lumavert::TranslateLanguages
