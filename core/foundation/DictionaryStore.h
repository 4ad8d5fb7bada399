#pragma once

#include "base/ReplacementEngine.h"
#include "core/foundation/DictionaryEntry.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

namespace lumavert {

// The personal dictionary: stateless operations over one value in the standard user defaults.
// Every call reads the stored array anew; the mutating ones write it back whole.
struct DictionaryStore
{
    static inline const QString key = QStringLiteral("dictionaryEntries");
    static constexpr int promptTermLimit = 30;
    static constexpr int maxTermLength = 60;
    static constexpr int maxRankedTerms = 200;
    static constexpr int maxRecentCorrections = 10;
    static constexpr int maxImportedEntries = 1000;

    struct RenameProblem
    {
        enum class Kind { duplicate, empty, tooLong };
        Kind kind;
        // For `duplicate`: the other entry's term as stored.
        QString term;
        bool operator==(const RenameProblem&) const = default;
    };

    struct ReplacementProblem
    {
        enum class Kind { conflict, empty, tooLong, duplicate };
        Kind kind;
        // For `conflict`: the term of the entry that already claims the misspelling.
        QString term;
        bool operator==(const ReplacementProblem&) const = default;
    };

    using Pair = std::pair<QString, QString>;

    // Empty when nothing is stored or the value cannot be decoded.
    static QList<DictionaryEntry> entries();
    static void save(const QList<DictionaryEntry>& entries);

    static bool add(const QString& term, const std::optional<QString>& misspelling = std::nullopt);
    static std::optional<QUuid> learn(
        const QString& term, const std::optional<QString>& misspelling = std::nullopt);
    static void remove(const QUuid& id);
    static void remove(const QSet<QUuid>& ids);
    static void restore(const QList<DictionaryEntry>& deleted);
    static std::optional<RenameProblem> rename(const QSet<QUuid>& ids, const QString& newTerm);
    static std::optional<ReplacementProblem> validateReplacement(const std::optional<QUuid>& id,
        const QString& misspelling, const QString& term, const QList<DictionaryEntry>& entries);
    static std::optional<ReplacementProblem> saveReplacement(
        const std::optional<QUuid>& id, const QString& misspelling, const QString& term);

    // Counts the terms used in an inserted dictation.
    static void recordUse(const QString& text, const QDateTime& date);
    // Each pair is (heard, corrected): the words as inserted and the user's replacement.
    static void noteCorrections(const QList<Pair>& pairs, const QDateTime& date);

    // Whole-word test; a term with capitals matches only that capitalisation.
    static bool occurs(const QString& term, const QString& text);

    static bool isMoreRelevant(
        const DictionaryEntry& a, const DictionaryEntry& b, const QDateTime& now);
    static QList<DictionaryEntry> sortedByRelevance(
        QList<DictionaryEntry> entries, const QDateTime& now);
    static QStringList rankedTerms(const QDateTime& now);
    // Ranked terms within a budget of UTF-8 bytes (each term costs one more for a separator).
    static QStringList vocabularyTerms(int byteBudget, const QDateTime& now);
    static QStringList promptVocabulary(const QDateTime& now);
    static QStringList fullVocabulary();

    static QList<ReplacementEngine::Rule> replacementRules();
    // (misspelling, term) pairs of the most relevant entries that have a misspelling.
    static QList<Pair> recentCorrections();

    static QString exportCSV();
    // CSV with an optional "term,misspelling" header, or one term per line; answers how many
    // entries were added.
    static int importCSV(const QString& text);
};

} // namespace lumavert
