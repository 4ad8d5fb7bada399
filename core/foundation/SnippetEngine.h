#pragma once

#include "core/foundation/Snippet.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumavert::SnippetEngine {

// The form in which triggers are compared: lower case, punctuation and symbols as spaces,
// Arabic-script spelling variants folded, single spaces between words.
QString normalize(const QString& text);
// The per-character folding of an already lower-cased text.
QString fold(const QString& text);
// The expansion of the first snippet whose trigger is the whole dictation.
std::optional<QString> expansion(const QString& dictated, const QList<Snippet>& snippets);

} // namespace lumavert::SnippetEngine
