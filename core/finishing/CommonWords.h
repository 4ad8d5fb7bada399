#pragma once

#include <QSet>
#include <QString>

namespace lumavert::CommonWords {

// The common lower-case words shipped with the core ("common_words.json"), read once; empty
// when the resource is missing or malformed.
const QSet<QString>& words();
// Whether the lower-cased word is among them.
bool contains(const QString& word);
// The decoding of the resource: a JSON array of strings, else nothing.
QSet<QString> parse(const QByteArray& json);
// The list from the first of the folders that holds the core's resource bundle.
QSet<QString> load(const QStringList& folders);

} // namespace lumavert::CommonWords
