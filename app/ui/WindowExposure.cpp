#include "app/ui/WindowExposure.h"

#include <QEvent>

namespace lumavert {

WindowExposure::WindowExposure(QObject* parent)
    : QObject(parent)
{
}

void WindowExposure::setWindow(QWindow* window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QObject::destroyed, this, &WindowExposure::update);
    }
    emit windowChanged();
    update();
}

bool WindowExposure::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has taken the window's new exposure before it sends the event.
    if (watched == m_window
        && (event->type() == QEvent::Expose || event->type() == QEvent::Hide
            || event->type() == QEvent::Show))
        update();
    return false;
}

void WindowExposure::update()
{
    const bool exposed = m_window && m_window->isExposed();
    if (exposed == m_exposed)
        return;
    m_exposed = exposed;
    emit exposedChanged();
}

} // namespace lumavert
