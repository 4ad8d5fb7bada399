#include "core/foundation/WordSuggestions.h"

#include "base/Text.h"

#include <QHash>

#include <algorithm>

namespace lumavert::WordSuggestions {
namespace {

bool isLetterOrNumber(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c);
}

QString fromScalars(const QList<uint>& scalars, qsizetype start, qsizetype end)
{
    QList<uint> part = scalars.mid(start, end - start);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

QString trimmedToAlphanumerics(const QString& piece)
{
    const QList<uint> scalars = piece.toUcs4();
    qsizetype start = 0;
    qsizetype end = scalars.size();
    while (start < end && !Text::isAlphanumeric(scalars[start]))
        ++start;
    while (end > start && !Text::isAlphanumeric(scalars[end - 1]))
        --end;
    return fromScalars(scalars, start, end);
}

QString lower(const QString& text)
{
    return Text::lowercased(text);
}

QStringList splitAtWhiteSpace(const QString& text)
{
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces;
}

} // namespace

void addSuggestion(const QString& word, QStringList& list, int limit, QSet<QString>& seen)
{
    const QString key = lower(word);
    if (list.size() >= limit || seen.contains(key))
        return;
    list << word;
    seen.insert(key);
}

void flushPhrase(Run& run, QStringList& list)
{
    const bool unfamiliar
        = std::any_of(run.begin(), run.end(), [](const auto& entry) { return entry.second; });
    if (unfamiliar) {
        QStringList words;
        for (const auto& entry : run)
            words << entry.first;
        list << words.join(QLatin1Char(' '));
    }
    run.clear();
}

void sortTallies(std::vector<Tally>& tallies)
{
    std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) {
        if (a.occurrences != b.occurrences)
            return a.occurrences > b.occurrences;
        return a.firstPosition < b.firstPosition;
    });
}

QStringList phrases(const QString& text, const OrdinaryWord& isOrdinary)
{
    QStringList result;
    Run run;
    bool sentenceStart = true;
    for (const QString& piece : splitAtWhiteSpace(text)) {
        const QList<uint> scalars = piece.toUcs4();
        const char32_t first = scalars.first();
        const char32_t last = scalars.last();
        const bool breakBefore = !isLetterOrNumber(first);
        const bool endsSentence = QStringLiteral(".!?:…").contains(QString::fromUcs4(&last, 1));
        const bool breakAfter = !isLetterOrNumber(last);

        QString word = trimmedToAlphanumerics(piece);
        for (const QString& suffix : { QStringLiteral("'s"), QStringLiteral("\u2019s") }) {
            if (word.endsWith(suffix))
                word.chop(suffix.size());
        }

        if (breakBefore)
            flushPhrase(run, result);

        const QList<uint> letters = word.toUcs4();
        const bool capitalised = !letters.isEmpty() && QChar::isUpper(letters.first());
        const bool innerCapital
            = std::any_of(letters.begin() + std::min<qsizetype>(1, letters.size()), letters.end(),
                [](uint c) { return QChar::isUpper(c); });
        const bool lowerOnly = std::none_of(
            letters.begin(), letters.end(), [](uint c) { return QChar::isUpper(c); });
        const bool hasLetter = std::any_of(
            letters.begin(), letters.end(), [](uint c) { return QChar::isLetter(c); });
        const bool familiar = !hasLetter || (isOrdinary && isOrdinary(word));
        const bool longEnough = Text::graphemeCount(word) >= 2;

        if (longEnough && !lowerOnly && !familiar && (capitalised || innerCapital)) {
            run.emplace_back(word, true);
        } else if (capitalised && longEnough && !sentenceStart) {
            if (!run.empty())
                run.emplace_back(word, false);
            else
                flushPhrase(run, result);
        } else {
            flushPhrase(run, result);
        }

        if (breakAfter)
            flushPhrase(run, result);
        sentenceStart = endsSentence;
    }
    flushPhrase(run, result);
    return result;
}

QStringList suggest(const std::optional<QString>& fullName, const QStringList& texts,
    const QStringList& attendeeNames, const QSet<QString>& exclusions,
    const OrdinaryWord& isOrdinary, int limit)
{
    QSet<QString> seen;
    for (const QString& exclusion : exclusions)
        seen.insert(lower(exclusion));
    QStringList list;

    const QString name = fullName.value_or(QString()).trimmed();
    if (Text::graphemeCount(name) > 1)
        addSuggestion(name, list, limit, seen);
    const QStringList nameWordList = lower(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> nameWords(nameWordList.begin(), nameWordList.end());

    std::vector<Tally> tallies;
    QHash<QString, size_t> byKey;
    for (const QString& text : texts) {
        for (const QString& phrase : phrases(text, isOrdinary)) {
            const QString key = lower(phrase);
            if (const auto found = byKey.constFind(key); found != byKey.constEnd()) {
                ++tallies[*found].occurrences;
            } else {
                byKey.insert(key, tallies.size());
                tallies.push_back({ phrase, 1, int(tallies.size()) });
            }
        }
    }
    std::vector<Tally> repeated;
    std::copy_if(tallies.begin(), tallies.end(), std::back_inserter(repeated),
        [&](const Tally& t) { return t.occurrences >= 2 && !nameWords.contains(lower(t.phrase)); });
    sortTallies(repeated);
    for (const Tally& tally : repeated)
        addSuggestion(tally.phrase, list, limit, seen);

    for (const QString& attendee : attendeeNames) {
        const QString trimmed = attendee.trimmed();
        if (Text::graphemeCount(trimmed) < 2)
            continue;
        const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool unusual = std::any_of(words.begin(), words.end(),
            [&](const QString& word) { return !(isOrdinary && isOrdinary(word)); });
        if (unusual)
            addSuggestion(trimmed, list, limit, seen);
    }
    return list;
}

} // namespace lumavert::WordSuggestions
