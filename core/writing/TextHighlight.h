#pragma once

namespace lumavert::TextHighlight {

// A range of text to highlight, in UTF-16 units.
struct Span
{
    int location = 0;
    int length = 0;
    bool operator==(const Span&) const = default;
};

} // namespace lumavert::TextHighlight
