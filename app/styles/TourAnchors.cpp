#include "app/styles/TourAnchors.h"

#include <QQuickWindow>

namespace lumavert {

TourAnchors& TourAnchors::shared()
{
    static TourAnchors anchors;
    return anchors;
}

void TourAnchors::registerView(TourAnchor anchor, QQuickItem* view)
{
    m_views.insert(int(anchor), view);
}

QQuickItem* TourAnchors::view(TourAnchor anchor) const
{
    const auto it = m_views.constFind(int(anchor));
    return it == m_views.constEnd() ? nullptr : it->data();
}

std::optional<QRectF> TourAnchors::screenRect(TourAnchor anchor) const
{
    QQuickItem* item = view(anchor);
    if (!item || !item->window() || !item->window()->isVisible())
        return std::nullopt;
    // isVisible() is false for an item under a hidden ancestor too.
    if (!item->isVisible() || item->width() <= 1)
        return std::nullopt;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QPoint origin = item->window()->mapToGlobal(QPoint(0, 0));
    return inScene.translated(origin);
}

std::optional<QRectF> TourAnchors::windowFrame(TourAnchor anchor) const
{
    QQuickItem* item = view(anchor);
    if (!item || !item->window() || !item->window()->isVisible())
        return std::nullopt;
    return QRectF(item->window()->frameGeometry());
}

} // namespace lumavert
