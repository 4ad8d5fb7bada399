#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert::CorrectionLearner {

// What the speech model wrote, and what the user put in its place.
struct Candidate
{
    QString wrong;
    QString right;
    bool operator==(const Candidate&) const = default;
};

// One step of the alignment of the dictated words with the edited words.
struct Step
{
    enum class Kind { match, casing, substitution, insert, delete_ };
    Kind kind = Kind::match;
    std::optional<int> said;
    std::optional<int> now;
    bool operator==(const Step&) const = default;
};

struct InsertedSpan
{
    QString prefix;
    QString inserted;
    QString suffix;
    bool operator==(const InsertedSpan&) const = default;
};

// Letters that only Persian writes, never Arabic.
const QList<char32_t>& persianLetters();

// The field's text before and after an insertion, split into the common beginning, the new
// middle and the common end; the end never overlaps the beginning.
InsertedSpan insertedSpan(const QString& before, const QString& after);
// What stands between the remembered prefix and suffix now; nothing when either was changed.
std::optional<QString> editedSpan(const QString& prefix, const QString& suffix, const QString& now);

// Whitespace-separated words, trimmed of punctuation and symbols at both ends.
QStringList tokens(const QString& text);
// Lower-cased, Arabic yeh and kaf in their Persian forms, no zero-width non-joiner, no
// diacritics.
QString foldKey(const QString& word);
// 1 − (edit distance over characters) / (length of the longer text); two empty texts give 1.
double similarity(const QString& a, const QString& b);
// The cheapest edit of `said` into `now`, in text order. Substituting a word costs by how
// unlike the two are, so very different words come out as a deletion and an insertion.
std::vector<Step> align(const QStringList& said, const QStringList& now);

// At most four corrections of single words or short runs, names first.
std::vector<Candidate> candidates(
    const QString& inserted, const QString& edited, const QSet<QString>& known);
// Whether the corrected text is unusual enough to ask the text model about.
bool worthAsking(const Candidate& candidate);

} // namespace lumavert::CorrectionLearner
