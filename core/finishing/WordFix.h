#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumavert::WordFix {

// Whether a written word is an ordinary, correctly spelled word.
using OrdinaryWord = std::function<bool(const QString& word)>;

inline constexpr int maxFixes = 8;
inline constexpr double similarityThreshold = 0.6;

// The written words of a transcript that may be a dictionary term misheard, in order of first
// appearance, without repeats.
QStringList candidates(
    const QString& transcript, const QStringList& terms, const OrdinaryWord& isOrdinary);
bool hasCandidates(
    const QString& transcript, const QStringList& terms, const OrdinaryWord& isOrdinary);
QString prompt(const QString& transcript, const QStringList& terms, const QStringList& candidates);
// The transcript with the model's fixes applied, or nothing when the reply is unusable or
// fixed nothing. With `allowed`, a fix may touch only those written words.
std::optional<QString> applyReply(const QString& reply, const QString& transcript,
    const QStringList& terms, const std::optional<QSet<QString>>& allowed);
// Runs of letters, digits, apostrophes and hyphens.
QStringList tokens(const QString& text);
// The first letter and the consonant skeleton of a lower-case word.
QString phoneticKey(const QString& word);

} // namespace lumavert::WordFix
