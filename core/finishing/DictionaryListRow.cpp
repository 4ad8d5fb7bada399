#include "core/finishing/DictionaryListRow.h"

#include "base/Text.h"

#include <QHash>

#include <algorithm>

namespace lumavert::DictionaryList {
namespace {

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

Row makeRow(const std::vector<DictionaryEntry>& group)
{
    Row row;
    if (group.empty())
        return row;
    row.id = group.front().id;
    row.term = group.front().term;
    row.isLearned = true;
    row.createdAt = group.front().createdAt;
    for (const DictionaryEntry& entry : group) {
        row.entryIDs.append(entry.id);
        if (!entry.learnedAt)
            row.isLearned = false;
        if (entry.hasMisspelling())
            row.misspellings.append(*entry.misspelling);
        row.createdAt = std::max(row.createdAt, entry.createdAt);
    }
    return row;
}

std::vector<Row> rows(const std::vector<DictionaryEntry>& entries)
{
    std::vector<DictionaryEntry> sorted = entries;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const DictionaryEntry& a, const DictionaryEntry& b) {
            return a.createdAt < b.createdAt;
        });
    QHash<QString, qsizetype> keyIndex;
    std::vector<std::vector<DictionaryEntry>> groups;
    for (const DictionaryEntry& entry : sorted) {
        const QString key = entry.term.toLower();
        const auto found = keyIndex.constFind(key);
        if (found == keyIndex.constEnd()) {
            keyIndex.insert(key, qsizetype(groups.size()));
            groups.push_back({ entry });
        } else {
            groups[*found].push_back(entry);
        }
    }
    std::vector<Row> result;
    for (const auto& group : groups)
        result.push_back(makeRow(group));
    std::stable_sort(result.begin(), result.end(), [](const Row& a, const Row& b) {
        if (a.isLearned != b.isLearned)
            return !a.isLearned;
        return a.createdAt > b.createdAt;
    });
    return result;
}

std::vector<Row> filter(const std::vector<Row>& rows, const QString& query)
{
    const QString trimmed = trimBlanks(query);
    if (trimmed.isEmpty())
        return rows;
    const QString needle = Text::foldCase(trimmed);
    std::vector<Row> result;
    for (const Row& row : rows) {
        const bool matches = Text::foldCase(row.term).contains(needle)
            || std::any_of(
                row.misspellings.begin(), row.misspellings.end(), [&](const QString& misspelling) {
                    return Text::foldCase(misspelling).contains(needle);
                });
        if (matches)
            result.push_back(row);
    }
    return result;
}

std::optional<QString> note(const Row& row)
{
    QStringList quoted;
    for (const QString& misspelling : row.misspellings)
        quoted.append(QStringLiteral("\u201C") + misspelling + QStringLiteral("\u201D"));
    const QString list = quoted.join(QStringLiteral(", "));
    if (row.isLearned) {
        if (quoted.isEmpty())
            return QStringLiteral("Learned from a word you fixed");
        return QStringLiteral("Learned when you changed ") + list + QStringLiteral(" to \u201C")
            + row.term + QStringLiteral("\u201D");
    }
    if (quoted.isEmpty())
        return std::nullopt;
    return QStringLiteral("Also fixes ") + list;
}

} // namespace lumavert::DictionaryList
