#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace lumavert::TextParagraph {

inline constexpr int maxParagraph = 1500;
inline constexpr int maxLength = 2000;

// The paragraph around `index` (UTF-16 units) as (location, length), without its surrounding
// white space: bounded by blank lines and paragraph separators, the anchor's line alone when
// the paragraph is very long, at most `maxLength` units; nothing when only white space is there.
std::optional<std::pair<int, int>> range(const QString& text, int index);

} // namespace lumavert::TextParagraph
