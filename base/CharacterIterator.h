#pragma once

#include <unicode/brkiter.h>

#include <memory>

namespace lumavert::Text {

// A new iterator over grapheme clusters; null when ICU could not make one. Making one loads and
// checks its rules, which costs far more than a short text's breaks: callers keep theirs, one per
// thread, and none shares it with code that may set another text on it meanwhile.
std::unique_ptr<icu::BreakIterator> newCharacterIterator();

} // namespace lumavert::Text
