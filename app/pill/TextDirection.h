#pragma once

#include <QString>

namespace lumavert::TextDirection {

// Whether a text reads right to left: among its first 80 scalars, more right-to-left letters
// than Latin ones. Digits, punctuation and other scripts count for neither.
bool isRightToLeft(const QString& text);

} // namespace lumavert::TextDirection
