#include "app/writing/WritingToolsPlacement.h"

#include <algorithm>

namespace lumavert::WritingToolsPlacement {

QPointF topLeft(const std::optional<QRectF>& anchor, const QPointF& pointer, const QSizeF& window,
    const QList<Screen>& screens, double cardMargin)
{
    const double margin = cardMargin;
    const double width = window.width();
    const double height = window.height();
    // The card's top-left corner as wished for.
    QPointF p = anchor ? QPointF(anchor->left(), anchor->bottom() + gap) : pointer;

    QRectF visible;
    if (!screens.isEmpty()) {
        visible = screens.first().visibleFrame;
        for (const Screen& screen : screens)
            if (screen.frame.contains(p)) {
                visible = screen.visibleFrame;
                break;
            }
    }

    // The whole window must fit below; otherwise its bottom edge goes 40 px above the selection.
    if (anchor && p.y() + height > visible.bottom())
        p.setY(std::max(anchor->top() - gap - height, visible.top()));

    double y = std::min(p.y(), visible.bottom() - height);
    y = std::max(y, visible.top());

    double x = p.x() - margin;
    x = std::max(x, visible.left() + edgeInset - margin);
    x = std::min(x, visible.right() - width - edgeInset + margin);

    const double top = std::max(visible.top() - margin, y - margin);
    return QPointF(x, top);
}

} // namespace lumavert::WritingToolsPlacement
