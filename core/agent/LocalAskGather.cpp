#include "core/agent/LocalAsk.h"

#include "base/AgentTextRules.h"
#include "base/Text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace lumavert::LocalAsk {
namespace {

constexpr int probeLimit = 10;
constexpr int maxOutsideExtras = 2;
constexpr int fullSnippets = 3;
constexpr double inverseFrequencyOffset = 0.5;
constexpr double recencyWeight = 0.25;
constexpr double recencyDays = 30;
constexpr double dateWindowBoost = 1.6;

QStringList snippetWords(const Plan& plan)
{
    QStringList result;
    for (const QString& term : plan.terms) {
        for (const QString& word : words(term)) {
            if (!result.contains(word))
                result << word;
        }
    }
    return result;
}

// A token with its characters, so prefix rules count characters, not code units.
struct Token
{
    QString text;
    QStringList characters;
};

Token makeToken(const QString& text)
{
    return { text, Text::graphemes(text) };
}

bool tokenMatches(const Token& t, const Token& q)
{
    if (t.text == q.text)
        return true;
    const qsizetype tl = t.characters.size();
    const qsizetype ql = q.characters.size();
    if (ql > 3 && tl >= ql
        && std::equal(q.characters.begin(), q.characters.end(), t.characters.begin()))
        return true;
    if (tl >= 5 && ql >= 5) {
        qsizetype common = 0;
        while (common < tl && common < ql && t.characters.at(common) == q.characters.at(common))
            ++common;
        if (common >= std::max<qsizetype>(5, std::min(tl, ql) - 2))
            return true;
    }
    return false;
}

// A text folded for caseless, diacritic-blind search, with the character index of every
// folded code unit.
struct FoldedText
{
    QString folded;
    std::vector<int> characterAt;
    QStringList characters;
};

FoldedText foldedText(const QString& text)
{
    FoldedText result;
    result.characters = Text::graphemes(text);
    for (int i = 0; i < result.characters.size(); ++i) {
        const QString piece = Text::foldCaseAndDiacritics(result.characters.at(i));
        result.folded += piece;
        result.characterAt.insert(result.characterAt.end(), size_t(piece.size()), i);
    }
    return result;
}

// The character position of the first occurrence of `word`, or -1.
int findCharacter(const FoldedText& text, const QString& word)
{
    const QString needle = Text::foldCaseAndDiacritics(word);
    if (needle.isEmpty())
        return -1;
    const qsizetype at = text.folded.indexOf(needle);
    return at < 0 ? -1 : text.characterAt.at(size_t(at));
}

QString charactersJoined(const QStringList& characters, qsizetype start, qsizetype count)
{
    return characters.mid(start, count).join(QString());
}

QString withoutCarriageReturns(QString text)
{
    text.remove(QLatin1Char('\r'));
    return text;
}

Hit hitOf(const Document& document, bool inDates)
{
    Hit hit;
    hit.document = document;
    hit.inDates = inDates;
    return hit;
}

} // namespace

std::vector<Scored> score(
    const std::vector<Document>& documents, const Plan& plan, int limit, const QDateTime& now)
{
    QList<Token> queryWords;
    {
        QSet<QString> seen;
        for (const QString& word : snippetWords(plan)) {
            if (!seen.contains(word)) {
                seen.insert(word);
                queryWords << makeToken(word);
            }
        }
    }
    if (queryWords.isEmpty() || documents.empty() || limit <= 0)
        return {};

    QHash<QString, Token> tokenCache;
    std::vector<std::vector<int>> frequencies; // per document, per query word
    std::vector<int> documentFrequency(size_t(queryWords.size()), 0);
    for (const Document& document : documents) {
        const QStringList tokens = words(rawValue(document.kind) + QLatin1Char(' ') + document.title
            + QLatin1Char(' ') + document.text);
        std::vector<int> tf(size_t(queryWords.size()), 0);
        for (const QString& raw : tokens) {
            auto it = tokenCache.find(raw);
            if (it == tokenCache.end())
                it = tokenCache.insert(raw, makeToken(raw));
            for (qsizetype q = 0; q < queryWords.size(); ++q) {
                if (tokenMatches(*it, queryWords.at(q)))
                    ++tf[size_t(q)];
            }
        }
        for (size_t q = 0; q < tf.size(); ++q) {
            if (tf[q] > 0)
                ++documentFrequency[q];
        }
        frequencies.push_back(std::move(tf));
    }

    const double n = double(documents.size()) + 1;
    std::vector<Scored> scored;
    for (size_t d = 0; d < documents.size(); ++d) {
        double sum = 0;
        for (size_t q = 0; q < frequencies[d].size(); ++q) {
            const int tf = frequencies[d][q];
            if (tf > 0) {
                const double df = std::max(1, documentFrequency[q]);
                sum += (std::log(double(tf)) + 1) * (std::log(n / df) + inverseFrequencyOffset);
            }
        }
        if (!(sum > 0))
            continue;
        const Document& document = documents[d];
        const double age = std::max(0.0, double(document.date.secsTo(now)) / 86400.0);
        sum *= 1 + recencyWeight / (age / recencyDays + 1);
        if (plan.hasDates() && plan.covers(document.date))
            sum *= dateWindowBoost;
        scored.push_back({ document, sum });
    }
    std::stable_sort(scored.begin(), scored.end(),
        [](const Scored& a, const Scored& b) { return a.score > b.score; });
    if (scored.size() > size_t(limit))
        scored.resize(size_t(limit));
    return scored;
}

Gathered gather(
    const std::vector<Document>& documents, const Plan& plan, int limit, const QDateTime& now)
{
    const QStringList steer = snippetWords(plan);
    Gathered gathered;
    bool decided = false;

    if (plan.hasDates()) {
        std::vector<Document> inDates;
        std::vector<Document> outside;
        for (const Document& document : documents)
            (plan.covers(document.date) ? inDates : outside).push_back(document);
        std::stable_sort(inDates.begin(), inDates.end(),
            [](const Document& a, const Document& b) { return a.date < b.date; });

        if (!inDates.empty() && int(inDates.size()) <= limit) {
            for (const Document& document : inDates)
                gathered.hits.push_back(hitOf(document, true));
            if (score(inDates, plan, probeLimit, now).empty()) {
                Plan undated;
                undated.terms = plan.terms;
                const int room = std::min(maxOutsideExtras, limit - int(inDates.size()));
                for (const Scored& extra : score(outside, undated, room, now))
                    gathered.hits.push_back(hitOf(extra.document, false));
            }
            gathered.wholeDates = true;
            decided = true;
        } else if (int(inDates.size()) > limit) {
            const std::vector<Scored> best = score(inDates, plan, limit, now);
            if (best.empty()) {
                for (int i = 0; i < limit; ++i)
                    gathered.hits.push_back(hitOf(inDates[size_t(i)], true));
            } else {
                for (const Scored& scored : best)
                    gathered.hits.push_back(hitOf(scored.document, true));
            }
            decided = true;
        }
    }
    if (!decided) {
        for (const Scored& scored : score(documents, plan, limit, now))
            gathered.hits.push_back(hitOf(scored.document, false));
    }
    for (size_t i = 0; i < gathered.hits.size(); ++i) {
        Hit& hit = gathered.hits[i];
        hit.score = 0;
        hit.snippet = snippet(hit.document, steer, int(i) < fullSnippets);
    }
    return gathered;
}

QString snippet(const Document& document, const QStringList& words, bool full)
{
    QStringList parts;
    QString notes;
    if (document.notes) {
        notes = AgentTextRules::trimWhiteAndLineBreaks(*document.notes);
        const int cap = full ? 4000 : 1500;
        if (Text::graphemeCount(notes) > cap)
            notes = Text::graphemePrefix(notes, cap) + QStringLiteral("…");
        if (!notes.isEmpty())
            parts << QStringLiteral("Notes:\n") + notes;
    }
    if (!document.notes && !document.transcript)
        return excerpt(document.text, words, full ? 2000 : 900);
    if (document.transcript && !document.transcript->isEmpty()) {
        const QStringList found
            = passages(*document.transcript, words, full ? 3 : 1, notes.isEmpty() ? 1500 : 800);
        if (!found.isEmpty())
            parts << QStringLiteral("From the transcript:\n") + found.join(QStringLiteral("\n\n"));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString excerpt(const QString& text, const QStringList& words, int maxLength)
{
    const QString clean = withoutCarriageReturns(text);
    if (Text::graphemeCount(clean) <= maxLength)
        return clean;
    const FoldedText folded = foldedText(clean);
    int anchor = 0;
    for (const QString& word : words) {
        const int at = findCharacter(folded, word);
        if (at >= 0) {
            anchor = at;
            break;
        }
    }
    const qsizetype total = folded.characters.size();
    const qsizetype start = std::max(0, anchor - maxLength / 3);
    const qsizetype end = std::min<qsizetype>(total, start + maxLength);
    return (start > 0 ? QStringLiteral("…") : QString())
        + charactersJoined(folded.characters, start, end - start)
        + (end < total ? QStringLiteral("…") : QString());
}

QStringList passages(const QString& text, const QStringList& words, int maxCount, int window)
{
    const QString clean = withoutCarriageReturns(text);
    if (Text::graphemeCount(clean) <= window)
        return { clean };
    const FoldedText folded = foldedText(clean);
    std::vector<int> starts;
    for (const QString& word : words) {
        if (int(starts.size()) >= maxCount)
            break;
        const int at = findCharacter(folded, word);
        if (at < 0)
            continue;
        const int start = std::max(0, at - window / 3);
        const bool apart = std::all_of(starts.begin(), starts.end(),
            [&](int other) { return std::abs(other - start) >= window; });
        if (apart)
            starts.push_back(start);
    }
    if (starts.empty())
        starts.push_back(0);
    std::sort(starts.begin(), starts.end());
    const qsizetype total = folded.characters.size();
    QStringList result;
    for (int start : starts) {
        const qsizetype end = std::min<qsizetype>(total, qsizetype(start) + window);
        result << (start > 0 ? QStringLiteral("…") : QString())
                + charactersJoined(folded.characters, start, end - start)
                + (end < total ? QStringLiteral("…") : QString());
    }
    return result;
}

} // namespace lumavert::LocalAsk
