#include "app/context/SelectionGeometry.h"

#include "platform/TextSelection.h"

#include <QGuiApplication>
#include <QScreen>

namespace lumavert {

namespace {

// More lines than any field shows; ends a walk over an element whose answers do not advance.
constexpr int lineLimit = 100000;

} // namespace

QList<QRectF> SelectionGeometry::screens()
{
    QList<QRectF> frames;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append(deviceFrame(screen->geometry(), screen->devicePixelRatio()));
    return frames;
}

QRectF SelectionGeometry::deviceFrame(const QRect& geometry, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return QRectF(geometry.x(), geometry.y(), geometry.width() * ratio, geometry.height() * ratio);
}

std::optional<SelectionGeometry::Focused> SelectionGeometry::focusedRange(qint32 pid)
{
    const auto accessibility = Accessibility::current();
    const auto element = accessibility->focusedElement(focusTimeout);
    if (!element || accessibility->processID(*element, focusTimeout) != pid)
        return std::nullopt;
    const auto range = accessibility->selectedRange(*element, focusTimeout);
    if (!range)
        return std::nullopt;
    return Focused { *element, range->location, range->length };
}

std::optional<int> SelectionGeometry::lineForIndex(const Element& element, int index)
{
    const auto selection = TextSelection::current();
    const auto target = selection->lineAt(element, index, timeout);
    if (!target)
        return std::nullopt;
    int start = 0;
    for (int line = 0; line < lineLimit; ++line) {
        if (start == target->location)
            return line;
        const auto range = selection->lineAt(element, start, timeout);
        if (!range || range->location != start || range->length <= 0)
            return std::nullopt;
        start += range->length;
    }
    return std::nullopt;
}

std::optional<SelectionGeometry::Range> SelectionGeometry::rangeForLine(
    const Element& element, int line)
{
    if (line < 0 || line >= lineLimit)
        return std::nullopt;
    const auto selection = TextSelection::current();
    int start = 0;
    for (int n = 0;; ++n) {
        const auto range = selection->lineAt(element, start, timeout);
        // Past the last line the element answers the last one again.
        if (!range || range->location != start)
            return std::nullopt;
        if (n == line)
            return range;
        if (range->length <= 0)
            return std::nullopt;
        start += range->length;
    }
}

std::optional<QRectF> SelectionGeometry::boundsForRange(
    const Element& element, int location, int length)
{
    if (location < 0 || length < 0)
        return std::nullopt;
    return TextSelection::current()->bounds(element, Range { location, length }, timeout);
}

} // namespace lumavert
