#include "core/writing/ReferenceMatch.h"

#include "base/Text.h"

#include <vector>

namespace lumavert::ReferenceMatch {

bool isSpace(char32_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20 || c == 0xA0
        || (c >= 0x2000 && c <= 0x200A) || c == 0x202F;
}

std::optional<Range> findInsensitive(const QString& needle, const QString& haystack)
{
    const QString foldedNeedle = Text::foldCaseAndDiacritics(needle);
    if (foldedNeedle.isEmpty())
        return std::nullopt;

    // Each unit of the folded copy remembers the character of the haystack it came from.
    struct Origin
    {
        int start;
        int end;
        bool first;
        bool last;
    };
    QString folded;
    std::vector<Origin> origins;
    int offset = 0;
    for (const QString& character : Text::graphemes(haystack)) {
        const QString piece = Text::foldCaseAndDiacritics(character);
        const int end = offset + int(character.size());
        for (int i = 0; i < piece.size(); ++i)
            origins.push_back({ offset, end, i == 0, i == piece.size() - 1 });
        folded += piece;
        offset = end;
    }

    for (qsizetype at = folded.indexOf(foldedNeedle); at >= 0;
         at = folded.indexOf(foldedNeedle, at + 1)) {
        const Origin& first = origins[size_t(at)];
        const Origin& last = origins[size_t(at + foldedNeedle.size() - 1)];
        if (first.first && last.last)
            return Range { first.start, last.end - first.start };
    }
    return std::nullopt;
}

std::optional<Range> locate(const QString& passage, const QString& text)
{
    const QString trimmed = passage.trimmed();
    if (Text::graphemeCount(trimmed) <= 1 || text.isEmpty())
        return std::nullopt;
    if (const qsizetype at = text.indexOf(trimmed); at >= 0)
        return Range { int(at), int(trimmed.size()) };
    if (auto found = findInsensitive(trimmed, text))
        return found;
    return looseRange(trimmed, text);
}

QString collapseSpaces(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (isSpace(c.unicode())) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(QLatin1Char(' '));
}

std::optional<Range> looseRange(const QString& passage, const QString& text)
{
    QString copy;
    std::vector<int> source;
    bool inSpaces = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (isSpace(unit.unicode())) {
            if (!inSpaces) {
                copy += QLatin1Char(' ');
                source.push_back(i);
            }
            inSpaces = true;
        } else if (unit.isSurrogate()) {
            // One unit per recorded index, so positions in the copy map straight back.
            copy += QLatin1Char('?');
            source.push_back(i);
            inSpaces = false;
        } else {
            copy += unit;
            source.push_back(i);
            inSpaces = false;
        }
    }

    const auto hit = findInsensitive(collapseSpaces(passage), copy);
    if (!hit || hit->length <= 0)
        return std::nullopt;
    const int start = source[size_t(hit->location)];
    const int end = source[size_t(hit->location + hit->length - 1)];
    return Range { start, end - start + 1 };
}

} // namespace lumavert::ReferenceMatch
