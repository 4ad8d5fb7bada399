#include "app/ask/AskPanelWindow.h"

#include "app/ask/AskPanelPlacement.h"
#include "app/ui/X11Windows.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "platform/WindowShape.h"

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
    m_shadowRestated = false;
    QQuickWindow::showEvent(event);
    if (X11Windows::display())
        X11Windows::restateFloatingOnceMapped(this);
}

void AskPanelWindow::exposeEvent(QExposeEvent* event)
{
    QQuickWindow::exposeEvent(event);
    // The card draws its own shadow in the margin; a compositor that made one for the window
    // manager's frame before the frame was on screen drops it at this restatement.
    if (isExposed() && m_composited && !m_shadowRestated && X11Windows::display()) {
        m_shadowRestated = true;
        WindowShape::current()->refuseShadow(winId());
    }
}

void AskPanelWindow::applyHints()
{
    Display* display = X11Windows::display();
    if (!display)
        return;
    const ::Window window = ::Window(winId());
    X11Windows::floatEverywhere(display, window, WritingToolsPanelWindow::overlayRole);
    XFlush(display);
    if (m_composited)
        WindowShape::current()->refuseShadow(window);
    setAcceptsFocus(m_acceptsFocus);
}

void AskPanelWindow::setAcceptsFocus(bool accepts)
{
    m_acceptsFocus = accepts;
    Display* display = X11Windows::display();
    if (!display || !handle())
        return;
    // Without the input hint a click on the panel leaves the focus in the user's application.
    const ::Window window = ::Window(winId());
    X11Windows::setTakesFocus(display, window, accepts);
    XFlush(display);
}

void AskPanelWindow::applyShape()
{
    Display* display = X11Windows::display();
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
        X11Windows::setShape(display, window, ShapeBounding, std::nullopt);
        X11Windows::setShape(display, window, ShapeInput, drawn);
    } else {
        // A window with nothing drawn yet is left whole until its view says what it draws.
        X11Windows::setShape(display, window, ShapeBounding,
            m_drawn.isEmpty() ? std::nullopt : std::optional<QRegion>(drawn));
        X11Windows::setShape(display, window, ShapeInput,
            m_drawn.isEmpty() ? std::nullopt : std::optional<QRegion>(drawn));
    }
    XFlush(display);
}

} // namespace lumavert
