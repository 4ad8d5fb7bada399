#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert::WordSuggestions {

// Whether a word is an ordinary, correctly spelled word.
using OrdinaryWord = std::function<bool(const QString& word)>;

struct Tally
{
    QString phrase; // as first written
    int occurrences = 0;
    int firstPosition = 0;
    bool operator==(const Tally&) const = default;
};

// One word of the run being scanned, and whether it is unfamiliar.
using Run = std::vector<std::pair<QString, bool>>;

// Words worth offering for the personal dictionary: the user's name, capitalised names and terms
// that keep coming back in their dictations, and unusual attendee names; at most `limit`.
QStringList suggest(const std::optional<QString>& fullName, const QStringList& texts,
    const QStringList& attendeeNames, const QSet<QString>& exclusions,
    const OrdinaryWord& isOrdinary, int limit);

// The unfamiliar capitalised words and phrases of a text, in order, with repeats.
QStringList phrases(const QString& text, const OrdinaryWord& isOrdinary);

void addSuggestion(const QString& word, QStringList& list, int limit, QSet<QString>& seen);
void flushPhrase(Run& run, QStringList& list);
// Most occurrences first, then the earliest met.
void sortTallies(std::vector<Tally>& tallies);

} // namespace lumavert::WordSuggestions
