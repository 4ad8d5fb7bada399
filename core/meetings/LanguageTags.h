#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::LanguageTags {

// The language part of a tag in lower case: "pt-BR" → "pt", "EN" → "en". Locale names as
// the desktop writes them read the same way: "de_DE.UTF-8" → "de", "sr_RS@latin" → "sr".
// The whole tag in lower case when it has no piece ("", "--").
QString baseCode(const QString& tag);

// A desktop locale name as a tag: "_" read as "-", ".charset" and "@modifier" dropped.
QString normalized(const QString& tag);

// The translation language for a locale name: itself when offered, else the first offered
// tag of its base language; none when its language is not offered.
std::optional<QString> supportedLanguage(const QString& tag);

// The targets to offer first: the preferred languages as offered tags, the recent tags,
// "en-US" and "fa-IR"; each once, first place kept.
QStringList suggestedLanguages(const QStringList& preferred, const QStringList& recent);

// Whether the user does not read the language: its base code is neither a preferred nor a
// recent language's. No language is not foreign.
bool isForeign(
    const std::optional<QString>& tag, const QStringList& preferred, const QStringList& recent);

// The language to translate a message into: the first suggestion in another base language
// than the spoken one (the first at all when none is known); "en-US" when there is none.
QString defaultTarget(const std::optional<QString>& spoken, const QStringList& suggested);

} // namespace lumavert::LanguageTags
