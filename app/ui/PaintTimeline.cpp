#include "app/ui/PaintTimeline.h"

#include <QQuickPaintedItem>

namespace lumavert {

PaintTimeline::PaintTimeline(
    QQuickPaintedItem& item, std::chrono::milliseconds interval, std::function<bool()> moving)
    : m_item(item)
    , m_moving(std::move(moving))
{
    m_timer.setInterval(interval);
    // The painted item's own update(): it marks the whole picture for repainting.
    QObject::connect(&m_timer, &QTimer::timeout, &m_item, [this] { m_item.update(); });
    // The timer as the context: the connection ends with this clock, before the item goes.
    QObject::connect(&m_item, &QQuickItem::visibleChanged, &m_timer, [this] { follow(); });
}

void PaintTimeline::follow()
{
    const bool running = m_item.isVisible() && m_moving();
    if (running && !m_timer.isActive())
        m_timer.start();
    else if (!running)
        m_timer.stop();
}

} // namespace lumavert
