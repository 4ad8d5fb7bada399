#pragma once

#include "core/history/Draft.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert::DraftText {

// Lengths are in characters (extended grapheme clusters).
inline const QString placeholderTitle = QStringLiteral("New draft");

// The non-empty lines, each with its white space runs collapsed to one space.
QStringList lines(const QString& text);
QString title(const Draft& draft);
QString preview(const Draft& draft);
// The second line of a draft card.
QString cardPreview(const Draft& draft);
int wordCount(const Draft& draft);
bool isBlank(const Draft& draft);
// Pinned first, then newest `updated` first; ties keep their order.
std::vector<Draft> ordered(const std::vector<Draft>& drafts);

// Dictated text fitted to where it lands: a capitalised common word loses its capital
// mid-sentence, and a final period goes when a word follows.
QString fitForInsertion(const QString& text, const QString& before, const QString& after,
    const std::function<bool(const QString&)>& isCommonWord);
// One space on either side where the text would otherwise run into a neighbouring word.
QString spaceForInsertion(
    const QString& text, std::optional<char32_t> before, std::optional<char32_t> after);

} // namespace lumavert::DraftText
