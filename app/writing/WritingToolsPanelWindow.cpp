#include "app/writing/WritingToolsPanelWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace lumavert {

namespace {

Display* x11Display()
{
    const auto* x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

WritingToolsPanelWindow::WritingToolsPanelWindow(QWindow* parent)
    : QQuickWindow(parent)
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
    if (Display* display = x11Display()) {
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
    QQuickWindow::showEvent(event);
}

void markAsOverlay(QWindow& window)
{
    window.setObjectName(QString::fromLatin1(WritingToolsPanelWindow::overlayRole));
}

} // namespace lumavert
