#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

// A word or phrase of the personal dictionary, optionally with a misspelling that the
// replacement rules turn into the term.
struct DictionaryEntry
{
    QUuid id;
    QString term;
    std::optional<QString> misspelling;
    QDateTime createdAt;
    // Set when learned from the user's corrections, absent for entries the user made.
    std::optional<QDateTime> learnedAt;
    std::optional<QDateTime> lastUsedAt;
    std::optional<qint64> useCount;

    bool operator==(const DictionaryEntry&) const = default;

    bool isLearned() const { return learnedAt.has_value(); }
    bool hasMisspelling() const { return misspelling && !misspelling->isEmpty(); }

    // A new entry the user made: fresh id, created now, no use yet.
    static DictionaryEntry make(
        const QString& term, const std::optional<QString>& misspelling, const QDateTime& now);

    // Dates are seconds since 2001-01-01 UTC; the id upper-case with hyphens.
    QJsonObject toJson() const;
    // Requires "id", "term" and "createdAt"; a member of the wrong type fails the entry.
    static std::optional<DictionaryEntry> fromJson(const QJsonObject& object);
};

} // namespace lumavert
