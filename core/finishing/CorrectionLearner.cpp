#include "core/finishing/CorrectionLearner.h"

#include "base/Text.h"
#include "core/finishing/CommonWords.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumavert::CorrectionLearner {
namespace {

QString trimmedOf(const QString& text, bool (*strip)(char32_t))
{
    QList<uint> points = text.toUcs4();
    qsizetype start = 0;
    qsizetype end = points.size();
    while (start < end && strip(points[start]))
        ++start;
    while (end > start && strip(points[end - 1]))
        --end;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t*>(points.constData()) + start, end - start);
}

// The words of a text with the pieces they were cut from.
struct Word
{
    QString word;
    QString piece;
};

std::vector<Word> wordsOf(const QString& text)
{
    std::vector<Word> words;
    const QStringList pieces = Text::splitAtWhitespace(text);
    for (const QString& piece : pieces) {
        const QString word = trimmedOf(piece, Text::isPunctuationOrSymbol);
        if (!word.isEmpty())
            words.push_back({ word, piece });
    }
    return words;
}

template<typename Sequence> double similarityOf(const Sequence& x, const Sequence& y)
{
    const qsizetype longer = std::max<qsizetype>(x.size(), y.size());
    if (longer == 0)
        return 1.0;
    // Two rows of the Levenshtein table are enough for the distance; they are kept per thread
    // because an alignment asks for millions of distances.
    thread_local std::vector<qsizetype> previous, current;
    previous.resize(y.size() + 1);
    current.resize(y.size() + 1);
    for (qsizetype j = 0; j <= qsizetype(y.size()); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= qsizetype(x.size()); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= qsizetype(y.size()); ++j) {
            const qsizetype substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({ substitution, previous[j] + 1, current[j - 1] + 1 });
        }
        std::swap(previous, current);
    }
    return 1.0 - double(previous[y.size()]) / double(longer);
}

// Characters as small numbers, so that the many word comparisons of an alignment compare
// integers instead of strings.
class CharacterCodes
{
public:
    std::vector<int> encode(const QString& word)
    {
        std::vector<int> codes;
        for (const QString& character : Text::graphemes(word)) {
            const auto found = m_codes.constFind(character);
            if (found != m_codes.constEnd()) {
                codes.push_back(*found);
            } else {
                const int code = int(m_codes.size());
                m_codes.insert(character, code);
                codes.push_back(code);
            }
        }
        return codes;
    }

private:
    QHash<QString, int> m_codes;
};

bool hasInnerCapital(const QString& word)
{
    const QList<uint> points = word.toUcs4();
    return std::any_of(points.begin() + std::min<qsizetype>(1, points.size()), points.end(),
        [](uint c) { return QChar::isUpper(c); });
}

// The traceback of a cell is decided when the cell is filled, so only two rows of distances
// and two bits per cell are kept: a long dictation needs no matrix of doubles.
enum Direction : std::uint8_t { diagonal = 0, up = 1, left = 2 };

class Directions
{
public:
    Directions(qsizetype rows, qsizetype columns)
        : m_columns(columns)
        , m_bits((rows * columns + 3) / 4, 0)
    {
    }
    void set(qsizetype i, qsizetype j, Direction d)
    {
        const qsizetype cell = i * m_columns + j;
        m_bits[cell / 4] |= std::uint8_t(d << ((cell % 4) * 2));
    }
    Direction at(qsizetype i, qsizetype j) const
    {
        const qsizetype cell = i * m_columns + j;
        return Direction((m_bits[cell / 4] >> ((cell % 4) * 2)) & 3);
    }

private:
    qsizetype m_columns;
    std::vector<std::uint8_t> m_bits;
};

} // namespace

const QList<char32_t>& persianLetters()
{
    static const QList<char32_t> letters { 0x067E, 0x0686, 0x0698, 0x06AF, 0x06A9, 0x06CC };
    return letters;
}

InsertedSpan insertedSpan(const QString& before, const QString& after)
{
    const QStringList b = Text::graphemes(before.normalized(QString::NormalizationForm_C));
    const QStringList a = Text::graphemes(after.normalized(QString::NormalizationForm_C));
    qsizetype p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p])
        ++p;
    qsizetype s = 0;
    while (s < b.size() - p && s < a.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s])
        ++s;
    InsertedSpan span;
    span.prefix = a.mid(0, p).join(QString());
    span.inserted = a.mid(p, a.size() - s - p).join(QString());
    span.suffix = a.mid(a.size() - s).join(QString());
    return span;
}

std::optional<QString> editedSpan(const QString& prefix, const QString& suffix, const QString& now)
{
    const QStringList n = Text::graphemes(now.normalized(QString::NormalizationForm_C));
    const QStringList p = Text::graphemes(prefix.normalized(QString::NormalizationForm_C));
    const QStringList s = Text::graphemes(suffix.normalized(QString::NormalizationForm_C));
    if (n.size() < p.size() || n.mid(0, p.size()) != p)
        return std::nullopt;
    const QStringList rest = n.mid(p.size());
    if (s.isEmpty())
        return rest.join(QString());
    if (rest.size() < s.size() || rest.mid(rest.size() - s.size()) != s)
        return std::nullopt;
    return rest.mid(0, rest.size() - s.size()).join(QString());
}

QStringList tokens(const QString& text)
{
    QStringList result;
    for (const Word& word : wordsOf(text))
        result.append(word.word);
    return result;
}

QString foldKey(const QString& word)
{
    QString key = Text::lowercased(word);
    key.replace(QChar(0x064A), QChar(0x06CC));
    key.replace(QChar(0x0643), QChar(0x06A9));
    key.remove(QChar(0x200C));
    return Text::removeDiacritics(key);
}

double similarity(const QString& a, const QString& b)
{
    return similarityOf(Text::graphemes(a), Text::graphemes(b));
}

std::vector<Step> align(const QStringList& said, const QStringList& now)
{
    const qsizetype n = said.size();
    const qsizetype m = now.size();
    CharacterCodes codes;
    std::vector<QString> saidKeys, nowKeys;
    std::vector<std::vector<int>> saidChars, nowChars;
    for (const QString& word : said) {
        saidKeys.push_back(foldKey(word));
        saidChars.push_back(codes.encode(saidKeys.back()));
    }
    for (const QString& word : now) {
        nowKeys.push_back(foldKey(word));
        nowChars.push_back(codes.encode(nowKeys.back()));
    }

    Directions directions(n + 1, m + 1);
    std::vector<double> previous(m + 1), current(m + 1);
    for (qsizetype j = 0; j <= m; ++j) {
        previous[j] = double(j);
        directions.set(0, j, left);
    }
    for (qsizetype i = 1; i <= n; ++i) {
        current[0] = double(i);
        directions.set(i, 0, up);
        for (qsizetype j = 1; j <= m; ++j) {
            const double cost = saidKeys[i - 1] == nowKeys[j - 1]
                ? 0.0
                : 4.0 * (1.0 - similarityOf(saidChars[i - 1], nowChars[j - 1]));
            const double viaDiagonal = previous[j - 1] + cost;
            const double viaUp = previous[j] + 1;
            const double best = std::min({ viaDiagonal, viaUp, current[j - 1] + 1 });
            current[j] = best;
            if (std::abs(best - viaDiagonal) < 1e-9)
                directions.set(i, j, diagonal);
            else if (std::abs(best - viaUp) < 1e-9)
                directions.set(i, j, up);
            else
                directions.set(i, j, left);
        }
        std::swap(previous, current);
    }

    std::vector<Step> steps;
    qsizetype i = n;
    qsizetype j = m;
    while (i > 0 || j > 0) {
        const Direction direction = directions.at(i, j);
        if (i >= 1 && j >= 1 && direction == diagonal) {
            Step::Kind kind = Step::Kind::substitution;
            if (said[i - 1] == now[j - 1])
                kind = Step::Kind::match;
            else if (saidKeys[i - 1] == nowKeys[j - 1])
                kind = Step::Kind::casing;
            steps.push_back({ kind, int(i - 1), int(j - 1) });
            --i;
            --j;
        } else if (i >= 1 && direction != left) {
            steps.push_back({ Step::Kind::delete_, int(i - 1), std::nullopt });
            --i;
        } else {
            steps.push_back({ Step::Kind::insert, std::nullopt, int(j - 1) });
            --j;
        }
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

std::vector<Candidate> candidates(
    const QString& inserted, const QString& edited, const QSet<QString>& known)
{
    const std::vector<Word> saidWords = wordsOf(inserted);
    const QStringList said = tokens(inserted);
    const QStringList now = tokens(edited);
    if (said.isEmpty() || now.size() < said.size() - 3 || now.size() > said.size() + 30)
        return {};
    std::vector<Step> steps = align(said, now);
    while (!steps.empty() && steps.back().kind == Step::Kind::insert)
        steps.pop_back();

    std::vector<Candidate> emitted;
    const auto framesRun = [&](qsizetype index) {
        if (index < 0 || index >= qsizetype(steps.size()))
            return true;
        const Step::Kind kind = steps[index].kind;
        return kind == Step::Kind::match || kind == Step::Kind::casing;
    };
    for (qsizetype k = 0; k < qsizetype(steps.size());) {
        const Step& step = steps[k];
        if (step.kind == Step::Kind::casing) {
            const int t = *step.said;
            const QString& w = now[*step.now];
            if (hasInnerCapital(w)) {
                emitted.push_back({ said[t], w });
            } else {
                const bool sentenceStart
                    = t == 0 || QStringLiteral(".!?").contains(saidWords[t - 1].piece.right(1));
                if (!sentenceStart)
                    emitted.push_back({ said[t], w });
            }
            ++k;
        } else if (step.kind == Step::Kind::substitution) {
            qsizetype r = k;
            while (r + 1 < qsizetype(steps.size()) && steps[r + 1].kind == Step::Kind::substitution)
                ++r;
            if (framesRun(k - 1) && framesRun(r + 1) && r - k + 1 <= 3) {
                QStringList wrong, right;
                for (qsizetype x = k; x <= r; ++x) {
                    wrong.append(said[*steps[x].said]);
                    right.append(now[*steps[x].now]);
                }
                emitted.push_back({ wrong.join(QLatin1Char(' ')), right.join(QLatin1Char(' ')) });
            }
            k = r + 1;
        } else {
            ++k;
        }
    }

    static const QString disqualifying = QStringLiteral("?!,;:\u2026\"\u201C\u201D()[]{}<>");
    const QString& lastSaid = said.constLast();
    std::vector<Candidate> kept;
    for (const Candidate& candidate : emitted) {
        const QString& right = candidate.right;
        const int length = Text::graphemeCount(right);
        if (length < 2 || length > 60)
            continue;
        if (known.contains(Text::lowercased(right)))
            continue;
        const QList<uint> points = right.toUcs4();
        const bool hasWordy = std::any_of(points.begin(), points.end(), [](uint c) {
            return !QChar::isNumber(c) && !Text::isPunctuation(c) && !QChar::isSpace(c);
        });
        if (!hasWordy)
            continue;
        if (std::any_of(
                right.begin(), right.end(), [](QChar c) { return disqualifying.contains(c); }))
            continue;
        const bool finishesLastWord = candidate.wrong == lastSaid
            && Text::graphemeCount(candidate.wrong) < length
            && foldKey(right).startsWith(foldKey(candidate.wrong));
        if (finishesLastWord)
            continue;
        kept.push_back(candidate);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        const auto capital = [](const Candidate& c) {
            return !c.right.isEmpty() && QChar::isUpper(c.right.toUcs4().constFirst());
        };
        return capital(a) && !capital(b);
    });
    if (kept.size() > 4)
        kept.resize(4);
    return kept;
}

bool worthAsking(const Candidate& candidate)
{
    const QString& right = candidate.right;
    for (char32_t c : right.toUcs4()) {
        if (persianLetters().contains(c))
            return true;
    }
    const QStringList pieces = right.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    if (std::any_of(pieces.begin(), pieces.end(), hasInnerCapital))
        return true;
    for (const QString& piece : pieces) {
        if (!CommonWords::contains(trimmedOf(piece, Text::isPunctuation)))
            return true;
    }
    return false;
}

} // namespace lumavert::CorrectionLearner
