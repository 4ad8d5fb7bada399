#include "core/agent/TextHighlight.h"

#include "core/agent/CursorText.h"
#include "core/agent/DraftSpan.h"

#include <QStringView>

namespace lumavert {

namespace {

bool isSkippable(QChar unit)
{
    return !unit.isSurrogate() && unit.isSpace();
}

// The text's units without white space, each with its index in the text.
struct Reduced
{
    QString units;
    std::vector<qint64> index;
};

Reduced reduce(const QString& text)
{
    Reduced reduced;
    reduced.units.reserve(text.size());
    for (qint64 i = 0; i < text.size(); ++i) {
        if (!isSkippable(text.at(i))) {
            reduced.units.append(text.at(i));
            reduced.index.push_back(i);
        }
    }
    return reduced;
}

std::vector<qint64> occurrences(const QString& haystack, const QString& needle)
{
    std::vector<qint64> found;
    for (qint64 from = haystack.indexOf(needle); from >= 0;
         from = haystack.indexOf(needle, from + 1))
        found.push_back(from);
    return found;
}

bool isPieceBreak(QChar c)
{
    return c == QChar(0x0A) || c == QChar(0x0D) || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

namespace TextHighlight {

std::optional<qint64> Span::end() const
{
    qint64 sum = 0;
    if (__builtin_add_overflow(location, length, &sum))
        return std::nullopt;
    return sum;
}

bool Span::isUsable() const
{
    return location >= 0 && length >= 0 && end().has_value();
}

std::optional<Span> tailWindow(qint64 totalLength, qint64 writtenLength)
{
    if (totalLength < 1 || totalLength > maxLength || writtenLength < 1
        || writtenLength > maxLength)
        return std::nullopt;
    const qint64 start = std::max<qint64>(0, totalLength - 3 * writtenLength - 64);
    return Span { start, totalLength - start };
}

std::optional<Span> spanAtEnd(
    const QString& written, const QString& windowText, qint64 windowLocation)
{
    const Reduced target = reduce(written);
    if (target.units.isEmpty())
        return std::nullopt;
    qint64 wanted = target.units.size() - 1;
    for (qint64 i = windowText.size() - 1; i >= 0; --i) {
        const QChar unit = windowText.at(i);
        if (isSkippable(unit))
            continue;
        if (unit != target.units.at(wanted))
            return std::nullopt;
        if (wanted == 0)
            return Span { windowLocation + i, windowText.size() - i };
        --wanted;
    }
    return std::nullopt;
}

std::vector<QRectF> lineRects(const Span& span, std::optional<qint64> startLine,
    const LineRange& lineRange, const Bounds& bounds, const std::optional<QString>& text,
    qint64 textLocation, int lineLimit)
{
    std::vector<QRectF> result;
    const auto targetEnd = span.end();
    if (span.length < 1 || span.location < 0 || !targetEnd || !startLine || *startLine < 0
        || lineLimit <= 0)
        return result;

    std::optional<Span> previous;
    for (int step = 0; step < lineLimit; ++step) {
        const auto line = lineRange(*startLine + step);
        if (!line || line == previous || !line->isUsable() || line->location >= *targetEnd)
            break;
        previous = line;
        const qint64 lineEnd = *line->end();

        const qint64 pieceStart = std::max(line->location, span.location);
        qint64 pieceEnd = std::min(lineEnd, *targetEnd);
        if (text) {
            while (pieceEnd > pieceStart && pieceEnd - 1 >= textLocation
                && pieceEnd - 1 - textLocation < text->size()
                && isPieceBreak(text->at(pieceEnd - 1 - textLocation)))
                --pieceEnd;
        }
        if (pieceEnd > pieceStart) {
            if (auto rect = bounds(Span { pieceStart, pieceEnd - pieceStart }))
                result.push_back(*rect);
        }
        if (lineEnd >= *targetEnd)
            break;
    }
    return result;
}

std::vector<QRectF> rects(const std::vector<QRectF>& rectangles,
    const std::optional<QRectF>& elementFrame, const std::vector<QRectF>& screens)
{
    auto onSomeScreen = [&](const QRectF& rect) {
        return std::any_of(screens.begin(), screens.end(),
            [&](const QRectF& screen) { return screen.intersects(rect); });
    };
    std::vector<QRectF> result;
    for (const QRectF& rect : rectangles) {
        if (rect.width() < 2 || rect.height() < 2 || !onSomeScreen(rect))
            continue;
        if (elementFrame) {
            if (rect.height() > elementFrame->height() + 4)
                continue;
            const QRectF clipped = rect.intersected(*elementFrame);
            if (clipped.isEmpty() || clipped.width() < 2 || clipped.height() < 2)
                continue;
            result.push_back(clipped);
        } else {
            result.push_back(rect);
        }
    }
    if (!result.empty() || !elementFrame)
        return result;
    const QRectF& frame = *elementFrame;
    if (frame.height() <= maxFallbackHeight && frame.width() >= 8 && frame.height() >= 8
        && onSomeScreen(frame))
        result.push_back(frame.adjusted(2, 2, -2, -2));
    return result;
}

} // namespace TextHighlight

namespace DraftSpan {

std::optional<TextHighlight::Span> locate(
    const QString& head, const QString& tail, const QString& text, std::optional<qint64> caret)
{
    const QString reducedHead = reduce(head).units;
    const QString reducedTail = reduce(tail).units;
    if (reducedHead.isEmpty() || reducedTail.isEmpty())
        return std::nullopt;
    const Reduced field = reduce(text);
    const auto heads = occurrences(field.units, reducedHead);
    const auto tails = occurrences(field.units, reducedTail);

    std::vector<TextHighlight::Span> spans;
    for (qint64 headStart : heads) {
        const qint64 headEnd = headStart + reducedHead.size();
        for (qint64 tailStart : tails) {
            const qint64 tailEnd = tailStart + reducedTail.size();
            if (tailEnd < headEnd)
                continue;
            const qint64 first = field.index[headStart];
            const qint64 last = field.index[tailEnd - 1];
            spans.push_back({ first, last - first + 1 });
            break;
        }
    }
    if (spans.size() == 1)
        return spans.front();
    if (!caret)
        return std::nullopt;
    std::optional<TextHighlight::Span> found;
    int count = 0;
    for (const auto& span : spans) {
        if (span.location <= *caret && span.location + span.length >= *caret) {
            found = span;
            ++count;
        }
    }
    return count == 1 ? found : std::nullopt;
}

} // namespace DraftSpan

namespace CursorText {

std::optional<QString> after(
    const QString& value, const std::optional<QString>& beforeCaret, qint64 offset, qint64 limit)
{
    if (offset < 0 || offset >= value.size() || limit <= 0)
        return std::nullopt;
    if (beforeCaret) {
        if (!QStringView(value).left(offset).endsWith(*beforeCaret))
            return std::nullopt;
    } else if (offset != 0) {
        return std::nullopt;
    }
    return value.mid(offset, std::min<qint64>(limit, value.size() - offset));
}

bool onlyWhitespaceAfter(const TextHighlight::Span& span, const QString& text, bool force)
{
    if (force)
        return true;
    const auto end = span.end();
    if (!span.isUsable() || text.size() < *end)
        return false;
    return QStringView(text).mid(*end).trimmed().isEmpty();
}

} // namespace CursorText

} // namespace lumavert
