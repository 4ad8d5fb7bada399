#pragma once

#include "core/agent/TextHighlight.h"

#include <QString>

#include <optional>

namespace lumavert::DraftSpan {

// The one stretch of `text` that starts with `head` and ends with `tail`, white space ignored;
// with several, the one holding the caret. Nothing when missing or ambiguous.
std::optional<TextHighlight::Span> locate(
    const QString& head, const QString& tail, const QString& text, std::optional<qint64> caret);

} // namespace lumavert::DraftSpan
