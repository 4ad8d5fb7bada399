#include "core/writing/TextParagraph.h"

#include <algorithm>

namespace lumavert::TextParagraph {
namespace {

constexpr char16_t kParagraphSeparator = 0x2029;

bool isLineSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

// The line that begins at `start` holds only spaces, tabs and carriage returns up to a line feed.
bool blankFrom(const QString& text, int start)
{
    int i = start;
    while (i < text.size() && isLineSpace(text.at(i)))
        ++i;
    return i < text.size() && text.at(i) == u'\n';
}

// The line that ends at the line feed at `feed` is blank: going back reaches another line feed.
bool blankBefore(const QString& text, int feed)
{
    int i = feed - 1;
    while (i >= 0 && isLineSpace(text.at(i)))
        --i;
    return i >= 0 && text.at(i) == u'\n';
}

} // namespace

std::optional<std::pair<int, int>> range(const QString& text, int index)
{
    const int length = int(text.size());
    if (length == 0)
        return std::nullopt;
    const int anchor = std::clamp(index, 0, length - 1);

    int start = 0;
    for (int s = anchor; s > 0; --s) {
        const QChar before = text.at(s - 1);
        if (before == kParagraphSeparator
            || (before == u'\n' && (blankFrom(text, s) || blankBefore(text, s - 1)))) {
            start = s;
            break;
        }
    }

    int end = length;
    for (int e = anchor; e < length; ++e) {
        const QChar c = text.at(e);
        if (c == kParagraphSeparator
            || (c == u'\n' && (blankFrom(text, e + 1) || blankBefore(text, e)))) {
            end = e;
            break;
        }
    }

    if (end - start > maxParagraph) {
        start = 0;
        for (int s = anchor - 1; s >= 0; --s) {
            if (text.at(s) == u'\n' || text.at(s) == kParagraphSeparator) {
                start = s + 1;
                break;
            }
        }
        end = length;
        for (int e = anchor; e < length; ++e) {
            if (text.at(e) == u'\n' || text.at(e) == kParagraphSeparator) {
                end = e;
                break;
            }
        }
    }

    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    if (start >= end)
        return std::nullopt;
    return std::pair { start, std::min(end - start, maxLength) };
}

} // namespace lumavert::TextParagraph
