#pragma once

#include "platform/Accessibility.h"

#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

namespace lumavert {

// Where text of another application is on screen, read over accessibility. Coordinates are
// desktop pixels with the origin at the top left of the X root window, as AT-SPI gives them.
// Every operation answers nothing rather than failing: the application does not say.
struct SelectionGeometry
{
    using Element = Accessibility::Element;
    using Range = Accessibility::Range;

    struct Focused
    {
        Element element;
        int location = 0;
        int length = 0;
        bool operator==(const Focused&) const = default;
    };

    // An unresponsive application costs at most this per call when asking for its focus.
    static constexpr Accessibility::Timeout focusTimeout { 50 };
    static constexpr Accessibility::Timeout timeout { 500 };

    // Every screen's frame, in the screen list's order.
    static QList<QRectF> screens();
    // Qt keeps a scaled screen's position in device pixels and divides only its size.
    static QRectF deviceFrame(const QRect& geometry, qreal devicePixelRatio);

    // The process's focused element and its selected range; none when it has no text focused.
    static std::optional<Focused> focusedRange(qint32 pid);
    static std::optional<int> lineForIndex(const Element& element, int index);
    static std::optional<Range> rangeForLine(const Element& element, int line);
    static std::optional<Range> rangeForLine(int line, const Element& element)
    {
        return rangeForLine(element, line);
    }
    static std::optional<QRectF> boundsForRange(const Element& element, int location, int length);
    static std::optional<QRectF> lineBounds(int location, int length, const Element& element)
    {
        return boundsForRange(element, location, length);
    }
};

} // namespace lumavert
