#pragma once

#include "core/agent/TextHighlight.h"

#include <QString>

#include <optional>

namespace lumavert::CursorText {

// Up to `limit` units after the caret, when `beforeCaret` (read earlier) still ends the text
// before it; with no earlier reading the caret must be at the start.
std::optional<QString> after(
    const QString& value, const std::optional<QString>& beforeCaret, qint64 offset, qint64 limit);
// Whether only white space follows the span, so it still ends the field.
bool onlyWhitespaceAfter(const TextHighlight::Span& span, const QString& text, bool force);

} // namespace lumavert::CursorText
