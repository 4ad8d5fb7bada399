#include "core/finishing/TranscriptSanity.h"

#include "base/Text.h"
#include "core/input/AudioLevelCurve.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace lumavert::TranscriptSanity {
namespace {

bool isSpaceless(char32_t scalar)
{
    return (scalar >= 0x1000 && scalar <= 0x109F) || (scalar >= 0x3040 && scalar <= 0x30FF)
        || (scalar >= 0x3400 && scalar <= 0x4DBF) || (scalar >= 0x4E00 && scalar <= 0x9FFF)
        || (scalar >= 0xAC00 && scalar <= 0xD7AF) || (scalar >= 0x0E00 && scalar <= 0x0EFF)
        || (scalar >= 0x1780 && scalar <= 0x17FF);
}

// Calls `visit` with each Unicode scalar of `text`; a lone surrogate passes as itself.
template<class Visit> void forEachScalar(const QString& text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            visit(char32_t(c.unicode()));
        }
    }
}

} // namespace

double loudSeconds(const std::vector<float>& levels, double durationSeconds)
{
    std::vector<double> sorted;
    sorted.reserve(levels.size());
    for (float level : levels)
        sorted.push_back(AudioLevelCurve::dBFS(level));
    std::sort(sorted.begin(), sorted.end());
    const double floor = sorted[std::size_t(std::lround(double(sorted.size() - 1) * 0.1))];
    // Sorted ascending: everything from the first loud value on is loud.
    const auto firstLoud = std::lower_bound(sorted.begin(), sorted.end(), floor + 6);
    const auto loud = double(sorted.end() - firstLoud);
    return durationSeconds * loud / double(sorted.size());
}

double speechSeconds(const std::vector<float>& levels, double durationSeconds)
{
    if (levels.empty() || !(durationSeconds > 0))
        return durationSeconds;
    return std::max(loudSeconds(levels, durationSeconds), 0.25 * durationSeconds);
}

bool droppedSpeech(
    const QString& transcript, const std::vector<float>& levels, double durationSeconds)
{
    if (levels.empty() || !(durationSeconds > 0))
        return false;
    const double loud = loudSeconds(levels, durationSeconds);
    if (loud < 6)
        return false;
    return syllableEstimate(transcript) < loud * 1.1;
}

bool plausible(const QString& transcript, double speechSeconds)
{
    if (isRepetitive(transcript))
        return false;
    return syllableEstimate(transcript) <= speechSeconds * 4.5 + 4;
}

double syllableEstimate(const QString& text)
{
    double units = 0;
    int spaceless = 0;
    bool hasLetterOrDigit = false;
    const auto endWord = [&] {
        if (spaceless > 0)
            units += std::max(spaceless / 2.5, 1.0);
        else if (hasLetterOrDigit)
            units += 1;
        spaceless = 0;
        hasLetterOrDigit = false;
    };
    forEachScalar(text, [&](char32_t scalar) {
        if (QChar::isSpace(scalar)) {
            endWord();
            return;
        }
        if (isSpaceless(scalar))
            ++spaceless;
        if (QChar::isLetter(scalar) || QChar::isDigit(scalar))
            hasLetterOrDigit = true;
    });
    endWord();
    return units;
}

QStringList repetitionWords(const QString& text)
{
    QStringList words;
    QString current;
    const QString lowered = text.toLower();
    forEachScalar(lowered, [&](char32_t scalar) {
        if (Text::isAlphanumeric(scalar)) {
            current += QString::fromUcs4(&scalar, 1);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    });
    if (!current.isEmpty())
        words.append(current);
    return words;
}

bool repeatsInARow(const QStringList& words)
{
    const auto n = words.size();
    for (qsizetype p = 1; p <= 15; ++p) {
        if (n < (p == 1 ? 4 : 3 * p))
            return false;
        const qsizetype needed = p == 1 ? 3 : 2 * p;
        qsizetype run = 0;
        for (qsizetype m = 0; m + p < n; ++m) {
            run = words[m] == words[m + p] ? run + 1 : 0;
            if (run >= needed)
                return true;
        }
    }
    return false;
}

bool isRepetitive(const QString& text)
{
    const QStringList words = repetitionWords(text);
    const auto n = words.size();
    if (n < 9)
        return false;
    if (repeatsInARow(words))
        return true;
    const qsizetype limit = n <= 35 ? 3 : n / 12;
    QHash<QString, qsizetype> triples;
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const QString triple = words[i] + u' ' + words[i + 1] + u' ' + words[i + 2];
        if (++triples[triple] >= limit)
            return true;
    }
    return false;
}

} // namespace lumavert::TranscriptSanity
