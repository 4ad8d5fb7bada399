#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumavert::Finishing {

const QSet<QString>& negations();
const QSet<QString>& modals();
const QSet<QString>& pronouns();
const QSet<QString>& auxiliaries();
const QSet<QString>& quantifiers();
const QSet<QString>& timeWords();
const QSet<QString>& greetings();
const QSet<QString>& fillers();
// "zero" → "0" … "thousand" → "1000".
const QHash<QString, QString>& numberWords();
// Chat shorthand and contractions typed without an apostrophe ("dont" → "do not").
const QHash<QString, QString>& shorthand();

// Whether a polished text still says what the person said: same questions, length, negations,
// modal verbs, people, times and numbers, nothing greeted or named that wasn't, and most content
// words of every sentence. `hasVoice`: the edit matched the user's own messages, which may move
// pronouns, auxiliaries and "at all".
bool keepsMeaning(const QString& edited, const QString& input, bool hasVoice);

// Lower-cased words with contractions and shorthand expanded and number words as digits.
QStringList meaningWords(const QString& text);
// With `drop`, removes every "at" directly followed by "all", together with that "all".
QStringList droppingAtAll(const QStringList& words, bool drop);
int countOf(const QStringList& words, const QSet<QString>& set);
QHash<QString, int> wordCounts(const QStringList& words, const QSet<QString>& set);
// The entries made only of numeric characters, in ascending string order.
QStringList numbers(const QStringList& words);

} // namespace lumavert::Finishing
