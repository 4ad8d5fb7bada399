#pragma once

#include "core/foundation/DictionaryEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace lumavert::DictionaryList {

// One row of the dictionary page: every entry of one term, whatever its case.
struct Row
{
    QUuid id;
    QString term;
    QList<QUuid> entryIDs;
    bool isLearned = false;
    QStringList misspellings;
    QDateTime createdAt;
    bool operator==(const Row&) const = default;
};

// The user's own words first, then learned ones, each group newest first.
std::vector<Row> rows(const std::vector<DictionaryEntry>& entries);
Row makeRow(const std::vector<DictionaryEntry>& group);
// Rows whose term or a misspelling holds the query, ignoring case; all rows for a blank query.
std::vector<Row> filter(const std::vector<Row>& rows, const QString& query);
// The line shown under a row, if any.
std::optional<QString> note(const Row& row);

} // namespace lumavert::DictionaryList
