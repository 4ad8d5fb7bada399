#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace lumavert {

// The index of searches too short for trigrams: every character of a column and every pair of
// neighbouring characters is a term, with ASCII letters folded as LIKE folds them. A search of
// one or two characters is then one term, whose rows are found newest first without reading
// the table; LIKE still decides each row.
namespace HistoryLetterPairs {

inline constexpr char tokenizerName[] = "lumavert_letters";
// Searches longer than this go to the trigram and word-pair indexes.
inline constexpr int kLongestSearch = 2;

// Makes the tokenizer known to the connection; every connection that writes the table needs it.
bool registerTokenizer(sqlite3* db);

// The FTS5 query whose rows include every row with `search` in a searched column; none for a
// search of more than kLongestSearch characters.
std::optional<QString> query(const QString& search);

// The terms the index holds for `text`, in order (for tests).
QStringList terms(const QString& text);

} // namespace HistoryLetterPairs
} // namespace lumavert
