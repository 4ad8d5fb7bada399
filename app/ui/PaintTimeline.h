#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

class QQuickPaintedItem;

namespace lumavert {

// The clock of a painted item whose picture moves with time. It repaints the item at a steady
// rate only while the item is visible and `moving` holds, so that a hidden or still item costs no
// frames; a window that is hidden or minimized stops it too, since no frame of it is drawn.
// Showing or hiding the item or its window is followed by itself.
class PaintTimeline
{
public:
    PaintTimeline(
        QQuickPaintedItem& item, std::chrono::milliseconds interval, std::function<bool()> moving);
    PaintTimeline(const PaintTimeline&) = delete;
    PaintTimeline& operator=(const PaintTimeline&) = delete;

    // Starts or stops the clock after an input that `moving` reads changed.
    void follow();
    bool isRunning() const { return m_timer.isActive(); }
    // The time between two frames; a running clock keeps its phase no longer than one frame.
    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }
    std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

private:
    QQuickPaintedItem& m_item;
    std::function<bool()> m_moving;
    QTimer m_timer;
    QMetaObject::Connection m_windowShown;
};

} // namespace lumavert
