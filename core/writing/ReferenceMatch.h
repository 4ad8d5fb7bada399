#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// Finds a passage that a model quoted inside the text of an element of another application's
// window, although case, accents, line breaks and runs of spaces may differ. Ranges are UTF-16
// units, as the accessibility interface takes them.
namespace ReferenceMatch {

struct Range
{
    int location = 0;
    int length = 0;
    bool operator==(const Range&) const = default;
};

// Tab, line feed, carriage return, space, no-break space, the typographic spaces
// U+2000–U+200A and the narrow no-break space.
bool isSpace(char32_t c);

std::optional<Range> locate(const QString& passage, const QString& text);
// The words between runs of spaces, joined by one space.
QString collapseSpaces(const QString& text);
// The passage in the text when runs of spaces are ignored, without regard to case or accents.
std::optional<Range> looseRange(const QString& passage, const QString& text);

// The first place of `needle` in `haystack` without regard to case or accents, in the
// haystack's units; matches begin and end on character boundaries.
std::optional<Range> findInsensitive(const QString& needle, const QString& haystack);

} // namespace ReferenceMatch
} // namespace lumavert
