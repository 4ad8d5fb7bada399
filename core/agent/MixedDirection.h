#pragma once

#include <QString>

namespace lumavert::MixedDirection {

// More right-to-left letters than other letters (a tie is not).
bool isRightToLeft(const QString& text);
// Every run of the paragraph's opposite direction wrapped in a directional isolate, after one
// leading mark of the paragraph's direction. Visible characters are unchanged.
QString isolated(const QString& text, bool rightToLeft);

} // namespace lumavert::MixedDirection
