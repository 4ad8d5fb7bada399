#pragma once

#include <QString>

namespace lumavert::TextDirection {

// Whether a text reads right to left: among its first 80 scalars, more right-to-left letters
// than Latin ones. Digits, punctuation and other scripts count for neither.
bool isRightToLeft(const QString& text);

// Whether the first letter of a text (its first scalar that is a letter) is a Hebrew, Arabic or
// other right-to-left one; false when it has no letter.
bool firstLetterIsRightToLeft(const QString& text);

} // namespace lumavert::TextDirection
