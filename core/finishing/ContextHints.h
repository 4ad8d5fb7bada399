#pragma once

#include <QString>
#include <QStringList>

namespace lumavert::ContextHints {

// The most hints one dictation carries, and the byte budget of a transcription request.
inline constexpr int maxTerms = 20;
inline constexpr int maxBytes = 700;

// The screen hints to send with a request that already carries `vocabulary`: of the first 20
// hints, each flattened to one line, cut to 60 characters and trimmed, those that repeat no
// vocabulary term or earlier hint (ignoring case) and fit the UTF-8 budget. A hint that does not
// fit is skipped, and a later, shorter one may still be taken.
QStringList forRequest(const QStringList& hints, const QStringList& vocabulary, int maxBytes);

} // namespace lumavert::ContextHints
