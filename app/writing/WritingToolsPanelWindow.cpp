#include "app/writing/WritingToolsPanelWindow.h"

#include "app/ui/X11Windows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <cmath>
#include <optional>
#include <vector>

namespace lumavert {

bool WritingToolsPanelWindow::compositorRuns()
{
    return X11Windows::compositorRuns();
}

WritingToolsPanelWindow::WritingToolsPanelWindow(QWindow* parent)
    : QQuickWindow(parent)
    , m_composited(compositorRuns())
{
    setTitle(QStringLiteral("Writing tools"));
    setFlags(
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setColor(Qt::transparent);
    markAsOverlay(*this);
}

void WritingToolsPanelWindow::keyPressEvent(QKeyEvent* event)
{
    QQuickWindow::keyPressEvent(event);
    if (!event->isAccepted() && event->key() == Qt::Key_Escape) {
        event->accept();
        emit cancelRequested();
    }
}

void WritingToolsPanelWindow::showEvent(QShowEvent* event)
{
    // Read by the window manager when it takes the window on.
    if (Display* display = X11Windows::display()) {
        const ::Window window = ::Window(winId());
        std::vector<Atom> states { XInternAtom(display, "_NET_WM_STATE_ABOVE", False),
            XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
            XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False) };
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
            PropModeReplace, reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
        XChangeProperty(display, window, XInternAtom(display, "WM_WINDOW_ROLE", False), XA_STRING,
            8, PropModeReplace, reinterpret_cast<const unsigned char*>(overlayRole),
            int(qstrlen(overlayRole)));
        XFlush(display);
    }
    applyShape();
    QQuickWindow::showEvent(event);
}

void WritingToolsPanelWindow::resizeEvent(QResizeEvent* event)
{
    QQuickWindow::resizeEvent(event);
    applyShape();
}

void WritingToolsPanelWindow::applyShape()
{
    Display* display = X11Windows::display();
    if (!display || !handle())
        return;
    const double ratio = devicePixelRatio() > 0 ? devicePixelRatio() : 1;
    const QSize pixels(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    const int margin = int(std::lround(cardMargin() * ratio));
    const QRect card = QRect(QPoint(0, 0), pixels).adjusted(margin, margin, -margin, -margin);
    const ::Window window = ::Window(winId());
    if (m_composited) {
        // The shadow is drawn, but clicks on it belong to the window below.
        X11Windows::setShape(display, window, ShapeBounding, std::nullopt);
        X11Windows::setShape(display, window, ShapeInput, QRegion(card));
    } else {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(card), cardRadius * ratio, cardRadius * ratio);
        const QRegion rounded(outline.toFillPolygon().toPolygon());
        X11Windows::setShape(display, window, ShapeBounding, rounded);
        X11Windows::setShape(display, window, ShapeInput, rounded);
    }
    XFlush(display);
}

void markAsOverlay(QWindow& window)
{
    window.setObjectName(QString::fromLatin1(WritingToolsPanelWindow::overlayRole));
}

} // namespace lumavert
