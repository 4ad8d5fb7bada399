#include "app/pill/PillWindow.h"

#include "app/pill/PillPlacement.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <cmath>
#include <vector>

namespace lumavert {
namespace {

Display* x11Display()
{
    const auto* x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

} // namespace

PillWindow::PillWindow(QWindow* parent)
    : QQuickWindow(parent)
{
    setObjectName(QString::fromLatin1(overlayRole));
    setTitle(QStringLiteral("Lumavert"));
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    setColor(Qt::transparent);
    const QSize size = PillPlacement::panelSize.toSize();
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    // Maps the window with a user time of 0, which tells the window manager not to focus it.
    setProperty("_q_showWithoutActivating", true);
}

void PillWindow::setInputRect(const QRectF& rect)
{
    if (rect == m_inputRect)
        return;
    m_inputRect = rect;
    applyInputRegion();
    emit inputRectChanged();
}

void PillWindow::showWithoutActivating()
{
    show();
    raise();
}

void PillWindow::showEvent(QShowEvent* event)
{
    // Before the map request: a window manager reads these when it takes the window on, and
    // drops _NET_WM_STATE whenever the window is withdrawn.
    applyWindowHints();
    applyInputRegion();
    QQuickWindow::showEvent(event);
}

void PillWindow::applyWindowHints()
{
    Display* display = x11Display();
    if (!display)
        return;
    const ::Window window = ::Window(winId());

    std::vector<Atom> states { atom(display, "_NET_WM_STATE_ABOVE"),
        atom(display, "_NET_WM_STATE_STICKY"), atom(display, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(display, "_NET_WM_STATE_SKIP_PAGER") };
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
    unsigned long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, window, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<unsigned char*>(&allDesktops), 1);
    XChangeProperty(display, window, atom(display, "WM_WINDOW_ROLE"), XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(overlayRole), int(qstrlen(overlayRole)));

    // No input hint and no WM_TAKE_FOCUS: the window manager has no way to hand it the focus.
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints fresh {};
    XWMHints* target = hints ? hints : &fresh;
    target->flags |= InputHint;
    target->input = False;
    XSetWMHints(display, window, target);
    if (hints)
        XFree(hints);
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        const Atom takeFocus = atom(display, "WM_TAKE_FOCUS");
        std::vector<Atom> kept;
        for (int i = 0; i < count; ++i) {
            if (protocols[i] != takeFocus)
                kept.push_back(protocols[i]);
        }
        XSetWMProtocols(display, window, kept.data(), int(kept.size()));
        XFree(protocols);
    }
    XFlush(display);
}

void PillWindow::applyInputRegion()
{
    Display* display = x11Display();
    if (!display || !handle())
        return;
    const double ratio = devicePixelRatio();
    std::vector<XRectangle> rects;
    if (!m_inputRect.isEmpty()) {
        const double left = std::floor(m_inputRect.left() * ratio);
        const double top = std::floor(m_inputRect.top() * ratio);
        rects.push_back({ short(left), short(top),
            static_cast<unsigned short>(std::ceil(m_inputRect.right() * ratio) - left),
            static_cast<unsigned short>(std::ceil(m_inputRect.bottom() * ratio) - top) });
    }
    const XserverRegion region = XFixesCreateRegion(display, rects.data(), int(rects.size()));
    XFixesSetWindowShapeRegion(display, ::Window(winId()), ShapeInput, 0, 0, region);
    XFixesDestroyRegion(display, region);
    XFlush(display);
}

} // namespace lumavert
