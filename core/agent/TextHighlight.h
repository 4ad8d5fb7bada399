#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert::TextHighlight {

// A range of a field in UTF-16 code units, as the accessibility interface counts them. The
// values come from other applications, so the end is computed with overflow checks.
struct Span
{
    qint64 location = 0;
    qint64 length = 0;

    // Location plus length; nothing when that overflows.
    std::optional<qint64> end() const;
    // Negative or overflowing: no range of any text.
    bool isUsable() const;
    bool operator==(const Span&) const = default;
};

inline constexpr qint64 maxLength = 10000000;
inline constexpr double maxFallbackHeight = 240;

// The end of a field worth reading to find a text just written there.
std::optional<Span> tailWindow(qint64 totalLength, qint64 writtenLength);
// Where `written` sits at the end of the window's text, white space ignored; the span runs to
// the end of the window.
std::optional<Span> spanAtEnd(
    const QString& written, const QString& windowText, qint64 windowLocation);

using LineRange = std::function<std::optional<Span>(qint64 line)>;
using Bounds = std::function<std::optional<QRectF>(const Span& span)>;

// One rectangle per line of `span`, walking at most `lineLimit` lines from `startLine`.
// `text`, when given, is part of the field starting at `textLocation`; it lets the pieces drop
// their line breaks.
std::vector<QRectF> lineRects(const Span& span, std::optional<qint64> startLine,
    const LineRange& lineRange, const Bounds& bounds, const std::optional<QString>& text,
    qint64 textLocation, int lineLimit);

// The rectangles that outline text on some screen, or the element's own frame when none does.
std::vector<QRectF> rects(const std::vector<QRectF>& rectangles,
    const std::optional<QRectF>& elementFrame, const std::vector<QRectF>& screens);

} // namespace lumavert::TextHighlight
