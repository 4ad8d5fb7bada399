#pragma once

#include "base/Text.h"
#include "core/foundation/Snippet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::SnippetPick {

// "[[n]]", spaces allowed around the number; group 1 is the number, counted from 1.
const IcuRegex& placeholderPattern();

// The normalised words of a text.
QStringList words(const QString& text);
// The snippets whose trigger was said somewhere in the dictation, allowing one slip per long word.
QList<Snippet> candidates(const QString& dictated, const QList<Snippet>& snippets);
QString prompt(const QString& dictated, const QList<Snippet>& candidates);
// The dictation with the requested expansions in place, or nothing when no snippet was asked
// for or the reply cannot be trusted.
std::optional<QString> parse(
    const QString& reply, const QString& dictated, const QList<Snippet>& candidates);
// Nothing when a placeholder names no snippet.
std::optional<QString> fillStrict(const QString& text, const QList<Snippet>& snippets);
// Placeholders that name no snippet are dropped, and the gaps they leave closed up.
QString fill(const QString& text, const QList<Snippet>& snippets);

} // namespace lumavert::SnippetPick
