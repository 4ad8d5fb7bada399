#include "app/context/PanelPlacement.h"

#include "app/context/CapturedSelection.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace lumavert::PanelPlacement {

QList<Screen> desktopScreens()
{
    QList<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const Screen one { screen->geometry(), screen->availableGeometry() };
        if (screen == QGuiApplication::primaryScreen())
            screens.prepend(one);
        else
            screens.append(one);
    }
    return screens;
}

std::optional<QRectF> onDesktop(
    const QRectF& box, bool windowRelative, const std::optional<QPointF>& surface)
{
    if (windowRelative && !surface)
        return std::nullopt;
    const QRectF placed = windowRelative ? box.translated(*surface) : box;
    // Any screen will do here: whether it meets one is the placement's to see.
    const QRectF everywhere(-1e9, -1e9, 2e9, 2e9);
    return CapturedSelection::anchorRect(placed, { everywhere });
}

std::optional<Screen> screenFor(
    const std::optional<QRectF>& anchor, const QPointF& pointer, const QList<Screen>& screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    if (anchor) {
        for (const Screen& screen : screens)
            if (screen.frame.contains(anchor->center()))
                return screen;
        for (const Screen& screen : screens)
            if (screen.frame.intersects(*anchor) || screen.frame.contains(anchor->topLeft()))
                return screen;
    }
    for (const Screen& screen : screens)
        if (screen.frame.contains(pointer))
            return screen;
    return screens.first();
}

QPointF topLeft(const std::optional<QRectF>& given, const QPointF& pointer, const QSizeF& window,
    const QList<Screen>& screens, double cardMargin)
{
    std::optional<QRectF> anchor;
    if (given) {
        QList<QRectF> frames;
        for (const Screen& screen : screens)
            frames << screen.frame;
        anchor = CapturedSelection::anchorRect(*given, frames);
    }
    const double margin = cardMargin;
    const double width = window.width();
    const double height = window.height();
    const std::optional<Screen> screen = screenFor(anchor, pointer, screens);
    const QRectF visible = screen ? screen->visibleFrame : QRectF(pointer, window);

    // The card's top-left corner as wished for.
    QPointF p;
    if (anchor) {
        p = QPointF(anchor->left(), anchor->bottom() + gap);
        // The whole window must fit below; otherwise its bottom edge goes above the selection.
        if (p.y() + height > visible.bottom())
            p.setY(std::max(anchor->top() - gap - height, visible.top()));
    } else {
        p = QPointF(visible.center().x() - width / 2 + margin,
            visible.bottom() - lowBottom - height + 2 * margin);
    }

    double y = std::min(p.y(), visible.bottom() - height);
    y = std::max(y, visible.top());

    double x = p.x() - margin;
    x = std::max(x, visible.left() + edgeInset - margin);
    x = std::min(x, visible.right() - width - edgeInset + margin);

    const double top = std::max(visible.top() - margin, y - margin);
    return QPointF(x, top);
}

} // namespace lumavert::PanelPlacement
