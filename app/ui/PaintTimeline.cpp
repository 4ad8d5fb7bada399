#include "app/ui/PaintTimeline.h"

#include <QQuickPaintedItem>
#include <QQuickWindow>

namespace lumavert {

PaintTimeline::PaintTimeline(
    QQuickPaintedItem& item, std::chrono::milliseconds interval, std::function<bool()> moving)
    : m_item(item)
    , m_moving(std::move(moving))
{
    m_timer.setInterval(interval);
    // Among the item's children, where a look for what runs in a view finds it; the timer, a
    // member, still goes before the item.
    m_timer.setParent(&m_item);
    // The painted item's own update(): it marks the whole picture for repainting.
    QObject::connect(&m_timer, &QTimer::timeout, &m_item, [this] { m_item.update(); });
    // The timer as the context: the connection ends with this clock, before the item goes.
    QObject::connect(&m_item, &QQuickItem::visibleChanged, &m_timer, [this] { follow(); });
    QObject::connect(&m_item, &QQuickItem::windowChanged, &m_timer, [this](QQuickWindow* window) {
        QObject::disconnect(m_windowShown);
        if (window)
            m_windowShown = QObject::connect(
                window, &QWindow::visibilityChanged, &m_timer, [this] { follow(); });
        follow();
    });
}

void PaintTimeline::follow()
{
    // An item not in a window yet counts as shown: it is given one before it is drawn.
    const QQuickWindow* window = m_item.window();
    const bool windowShown = !window
        || (window->visibility() != QWindow::Hidden && window->visibility() != QWindow::Minimized);
    const bool running = m_item.isVisible() && windowShown && m_moving();
    if (running && !m_timer.isActive())
        m_timer.start();
    else if (!running)
        m_timer.stop();
}

} // namespace lumavert
