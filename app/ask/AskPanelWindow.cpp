#include "app/ask/AskPanelWindow.h"

#include "app/ask/AskPanelPlacement.h"
#include "app/writing/WritingToolsPanelWindow.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>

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

void setShape(Display* display, ::Window window, int kind, const QRegion* region)
{
    if (!region) {
        XFixesSetWindowShapeRegion(display, window, kind, 0, 0, None);
        return;
    }
    std::vector<XRectangle> rects;
    for (const QRect& rect : *region)
        rects.push_back(
            { short(rect.x()), short(rect.y()), static_cast<unsigned short>(rect.width()),
                static_cast<unsigned short>(rect.height()) });
    const XserverRegion shape = XFixesCreateRegion(display, rects.data(), int(rects.size()));
    XFixesSetWindowShapeRegion(display, window, kind, 0, 0, shape);
    XFixesDestroyRegion(display, shape);
}

} // namespace

AskPanelWindow::AskPanelWindow(bool composited, QWindow* parent)
    : QQuickWindow(parent)
    , m_composited(composited)
{
    setTitle(QStringLiteral("Ask Lumavert"));
    setFlags(
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setColor(Qt::transparent);
    markAsOverlay(*this);
    // Mapped with a user time of 0: the window manager leaves the focus where it is.
    setProperty("_q_showWithoutActivating", true);
    connect(this, &QWindow::activeChanged, this, [this] {
        if (!isActive())
            setAcceptsFocus(false);
    });
}

double AskPanelWindow::margin() const
{
    return m_composited ? AskPanelPlacement::shadowMargin : 0;
}

void AskPanelWindow::setDrawn(const QRectF& rect, double radius)
{
    if (rect == m_drawn && radius == m_radius)
        return;
    m_drawn = rect;
    m_radius = radius;
    applyShape();
}

void AskPanelWindow::takeFocus()
{
    setAcceptsFocus(true);
    raise();
    requestActivate();
}

void AskPanelWindow::showEvent(QShowEvent* event)
{
    // Before the map request: the window manager reads these when it takes the window on.
    applyHints();
    applyShape();
    QQuickWindow::showEvent(event);
}

void AskPanelWindow::applyHints()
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
    const char* role = WritingToolsPanelWindow::overlayRole;
    XChangeProperty(display, window, atom(display, "WM_WINDOW_ROLE"), XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(role), int(qstrlen(role)));
    XFlush(display);
    setAcceptsFocus(m_acceptsFocus);
}

void AskPanelWindow::setAcceptsFocus(bool accepts)
{
    m_acceptsFocus = accepts;
    Display* display = x11Display();
    if (!display || !handle())
        return;
    // Without the input hint a click on the panel leaves the focus in the user's application.
    const ::Window window = ::Window(winId());
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints fresh {};
    XWMHints* target = hints ? hints : &fresh;
    target->flags |= InputHint;
    target->input = accepts ? True : False;
    XSetWMHints(display, window, target);
    if (hints)
        XFree(hints);
    // Nor WM_TAKE_FOCUS: the window manager would hand the focus over through it on a click.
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

void AskPanelWindow::applyShape()
{
    Display* display = x11Display();
    if (!display || !handle())
        return;
    const double ratio = devicePixelRatio() > 0 ? devicePixelRatio() : 1;
    const ::Window window = ::Window(winId());
    QRegion drawn;
    if (!m_drawn.isEmpty()) {
        const QRectF pixels(m_drawn.topLeft() * ratio, m_drawn.size() * ratio);
        QPainterPath outline;
        outline.addRoundedRect(pixels, m_radius * ratio, m_radius * ratio);
        drawn = QRegion(outline.toFillPolygon().toPolygon());
    }
    if (m_composited) {
        setShape(display, window, ShapeBounding, nullptr);
        setShape(display, window, ShapeInput, &drawn);
    } else {
        // A window with nothing drawn yet is left whole until its view says what it draws.
        setShape(display, window, ShapeBounding, m_drawn.isEmpty() ? nullptr : &drawn);
        setShape(display, window, ShapeInput, m_drawn.isEmpty() ? nullptr : &drawn);
    }
    XFlush(display);
}

} // namespace lumavert
