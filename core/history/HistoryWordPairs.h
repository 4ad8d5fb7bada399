#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace lumavert {

// The word-pair index of the history search. A search of two words and more is a substring of a
// column only where the column holds each pair of its neighbouring words: the first as the end of
// a word, the second whole (the last one as the start of a word). Indexing every neighbouring pair
// as one term — the first word with each of its endings — lets the index find those rows by a few
// rare terms instead of a long phrase of common trigrams; LIKE still decides each row.
//
// Words are runs of letters, digits and marks, with ASCII letters folded as LIKE folds them; every
// other character separates. A pair's first word keeps its last kEndLength characters, its second
// its first kStartLength, on both sides: the terms stay few and short, and a search that ends
// inside a word looks up an exact term as soon as that word has kStartLength characters.
namespace HistoryWordPairs {

inline constexpr char tokenizerName[] = "lumavert_pairs";
inline constexpr int kEndLength = 5;
inline constexpr int kStartLength = 3;

// Makes the tokenizer known to the connection; every connection that writes the table needs it.
bool registerTokenizer(sqlite3* db);

// The FTS5 query whose rows include every row with `search` in a searched column; none for a
// search of fewer than two words, which the trigram index answers.
std::optional<QString> query(const QString& search);

// The terms the index holds for `text`, in order (for tests).
QStringList terms(const QString& text);

} // namespace HistoryWordPairs
} // namespace lumavert
