#include "app/ask/ReferenceFinder.h"

#include "app/context/SelectionGeometry.h"
#include "core/agent/TextHighlight.h"
#include "core/writing/ReferenceMatch.h"
#include "platform/WindowTree.h"

#include <QElapsedTimer>

namespace lumavert {

std::vector<QRectF> ReferenceFinder::find(
    const QString& text, qint32 pid, const QList<QRectF>& screens)
{
    const std::shared_ptr<WindowTree> tree = WindowTree::current();
    if (text.isEmpty() || !tree)
        return {};
    const auto application = tree->application(pid, callTimeout);
    const auto window = application ? tree->focusedWindow(*application, callTimeout) : std::nullopt;
    if (!window)
        return {};
    const std::vector<QRectF> screenList(screens.begin(), screens.end());

    QElapsedTimer started;
    started.start();
    std::vector<WindowTree::Element> stack { *window };
    int examined = 0;
    while (!stack.empty()) {
        if (examined >= elementLimit || started.elapsed() >= timeLimit.count())
            return {};
        const WindowTree::Element element = stack.back();
        stack.pop_back();
        ++examined;
        const auto attributes = tree->attributes(element, callTimeout);
        if (!attributes)
            continue;
        const std::optional<QString> shown
            = attributes->value ? attributes->value : attributes->title;
        if (shown) {
            if (const auto found = ReferenceMatch::locate(text, *shown)) {
                const TextHighlight::Span span { found->location, found->length };
                std::vector<QRectF> lines = TextHighlight::lineRects(
                    span, SelectionGeometry::lineForIndex(element, found->location),
                    [&](qint64 line) -> std::optional<TextHighlight::Span> {
                        const auto range = SelectionGeometry::rangeForLine(element, int(line));
                        if (!range)
                            return std::nullopt;
                        return TextHighlight::Span { range->location, range->length };
                    },
                    [&](const TextHighlight::Span& piece) {
                        return SelectionGeometry::boundsForRange(
                            element, int(piece.location), int(piece.length));
                    },
                    attributes->value, 0, lineLimit);
                if (lines.empty()) {
                    if (const auto whole = SelectionGeometry::boundsForRange(
                            element, found->location, found->length))
                        lines.push_back(*whole);
                }
                std::optional<QRectF> frame;
                if (attributes->frame)
                    frame = QRectF(attributes->frame->x, attributes->frame->y,
                        attributes->frame->width, attributes->frame->height);
                const std::vector<QRectF> kept = TextHighlight::rects(lines, frame, screenList);
                if (!kept.empty())
                    return kept;
            }
        }
        for (const WindowTree::Element& child : attributes->children)
            stack.push_back(child);
    }
    return {};
}

} // namespace lumavert
