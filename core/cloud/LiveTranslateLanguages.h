#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace lumavert {

// The target languages the live translation model accepts, and how a user's language tag maps
// onto one of them.
namespace LiveTranslateLanguages {

const QSet<QString>& supported();
// "zh-TW" → "zh-Hant", "EN-us" → "en", "xx" → none.
std::optional<QString> code(const QString& tag);

} // namespace LiveTranslateLanguages
} // namespace lumavert
