#include "base/TranscriptDiff.h"

#include "base/Text.h"

#include <QHash>

#include <algorithm>
#include <cstdint>

namespace lumavert::TranscriptDiff {
namespace {

char32_t firstCodePoint(const QString& character)
{
    return character.toUcs4().value(0);
}

bool isWhitespace(const QString& character)
{
    return QChar::isSpace(firstCodePoint(character));
}

// Keys become small integers so the table walk compares numbers, not texts.
std::vector<int> keyIds(const QList<Token>& tokens, QHash<QString, int>& ids)
{
    std::vector<int> out;
    out.reserve(tokens.size());
    for (const Token& token : tokens) {
        auto it = ids.constFind(token.key);
        if (it == ids.constEnd())
            it = ids.insert(token.key, int(ids.size()));
        out.push_back(*it);
    }
    return out;
}

} // namespace

QString key(const QString& word)
{
    // A character is kept or dropped whole: marks and joiners follow their base.
    QString out;
    bool keepingBase = false;
    for (char32_t c : Text::lowercased(word).toUcs4()) {
        const auto category = QChar::category(c);
        const bool extends = category == QChar::Mark_NonSpacing
            || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing
            || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
        if (!extends)
            keepingBase = QChar::isLetter(c) || QChar::isNumber(c);
        if (keepingBase)
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QList<Token> tokens(const QString& text)
{
    QList<Token> out;
    QString word;
    QString space;
    const auto flush = [&] {
        out << Token { word + space, key(word) };
        word.clear();
        space.clear();
    };
    for (const QString& character : Text::graphemes(text)) {
        if (isWhitespace(character)) {
            space += character;
            continue;
        }
        if (!space.isEmpty()) {
            if (word.isEmpty())
                space.clear(); // white space before the first word
            else
                flush();
        }
        word += character;
    }
    if (!word.isEmpty() || !space.isEmpty())
        flush();
    return out;
}

std::vector<bool> keptMask(const QList<Token>& spoken, const QList<Token>& finished)
{
    QHash<QString, int> ids;
    const std::vector<int> v = keyIds(spoken, ids);
    const std::vector<int> c = keyIds(finished, ids);
    const size_t n = v.size();
    const size_t m = c.size();
    std::vector<bool> kept(n, false);
    if (n == 0 || m == 0)
        return kept;

    // The walk back only needs, per cell, whether it steps left (L[i-1][j] < L[i][j-1]); that is
    // one bit, so a long dictation costs n·m bits instead of n·m integers. Lengths use two rows.
    const size_t width = m + 1;
    std::vector<uint64_t> stepsLeft(((n + 1) * width + 63) / 64, 0);
    const auto setBit = [&](size_t i, size_t j) {
        const size_t bit = i * width + j;
        stepsLeft[bit / 64] |= uint64_t(1) << (bit % 64);
    };
    const auto bitAt = [&](size_t i, size_t j) {
        const size_t bit = i * width + j;
        return (stepsLeft[bit / 64] >> (bit % 64)) & 1;
    };
    std::vector<uint32_t> previous(width, 0), current(width, 0);
    for (size_t i = 1; i <= n; ++i) {
        current[0] = 0;
        for (size_t j = 1; j <= m; ++j) {
            if (v[i - 1] == c[j - 1]) {
                current[j] = previous[j - 1] + 1;
            } else {
                const uint32_t up = previous[j];
                const uint32_t left = current[j - 1];
                current[j] = std::max(up, left);
                if (up < left)
                    setBit(i, j);
            }
        }
        std::swap(previous, current);
    }

    size_t i = n;
    size_t j = m;
    while (i > 0 && j > 0) {
        if (v[i - 1] == c[j - 1]) {
            kept[i - 1] = true;
            --i;
            --j;
        } else if (bitAt(i, j)) {
            --j;
        } else {
            --i; // on a tie the spoken token is the one left unmatched
        }
    }
    return kept;
}

QList<Segment> segments(const QString& spoken, const QString& finished)
{
    const QList<Token> v = tokens(spoken);
    const QList<Token> c = tokens(finished);
    if (v.isEmpty() || c.isEmpty()) {
        if (spoken.isEmpty())
            return {};
        return { Segment { spoken, false } };
    }
    const std::vector<bool> kept = keptMask(v, c);
    if (std::none_of(kept.begin(), kept.end(), [](bool k) { return k; }))
        return { Segment { spoken, false } };

    QList<Segment> out;
    for (qsizetype k = 0; k < v.size(); ++k) {
        const bool cut = !kept[k];
        if (!out.isEmpty() && out.back().isCut == cut)
            out.back().text += v[k].raw;
        else
            out << Segment { v[k].raw, cut };
    }
    return out;
}

} // namespace lumavert::TranscriptDiff
