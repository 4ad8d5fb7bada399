#include "app/pill/PillWindow.h"

#include "app/pill/PillPlacement.h"
#include "app/ui/X11Windows.h"
#include "platform/WindowShape.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lumavert {

PillWindow::PillWindow(QWindow* parent, Input input)
    : QQuickWindow(parent)
    , m_input(input)
{
    setObjectName(QString::fromLatin1(overlayRole));
    setColor(Qt::transparent);
    if (m_input == Input::onClick) {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::NoDropShadowWindowHint);
        // Mapped with a user time of 0 all the same: a click gives it the focus, a show never.
        setProperty("_q_showWithoutActivating", true);
        return;
    }
    // Named apart from the main window, so a screen reader tells the two apart.
    setTitle(QStringLiteral("Lumavert bar"));
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    // Where the manager would centre it among the others (sway), the window places itself:
    // unmanaged X11 windows sit where they ask, above every managed one, and as a utility
    // window it is never handed the focus, on a click neither.
    if (Display* display = X11Windows::display();
        display && X11Windows::managerCannotFloat(display))
        flags |= Qt::X11BypassWindowManagerHint;
    setFlags(flags);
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

void PillWindow::setPanelSize(QSize size)
{
    if (size == this->size())
        return;
    // Unbound first, so the new size is never clamped by the old one.
    setMinimumSize(QSize(0, 0));
    setMaximumSize(QSize(16777215, 16777215));
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

void PillWindow::setDrawnShapes(std::vector<Shape> shapes)
{
    if (m_shapesGiven && shapes == m_shapes)
        return;
    m_shapesGiven = true;
    m_shapes = std::move(shapes);
    applyOutline();
}

std::vector<QRect> PillWindow::outline(const std::vector<Shape>& shapes, double ratio)
{
    std::vector<QRect> rows;
    for (const Shape& shape : shapes) {
        const QRect rect(QPoint(int(std::floor(shape.rect.left() * ratio)),
                             int(std::floor(shape.rect.top() * ratio))),
            QPoint(int(std::ceil(shape.rect.right() * ratio)) - 1,
                int(std::ceil(shape.rect.bottom() * ratio)) - 1));
        if (rect.isEmpty())
            continue;
        const double radius
            = std::clamp(shape.radius * ratio, 0.0, std::min(rect.width(), rect.height()) / 2.0);
        const int band = int(std::ceil(radius));
        // The rows inside the corners' quarter circles narrow; those between them are whole.
        for (int row = 0; row < band; ++row) {
            const double dy = radius - (row + 0.5);
            const int inset
                = int(std::round(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
            const int width = rect.width() - 2 * inset;
            if (width <= 0)
                continue;
            rows.emplace_back(rect.left() + inset, rect.top() + row, width, 1);
            rows.emplace_back(rect.left() + inset, rect.bottom() - row, width, 1);
        }
        if (rect.height() > 2 * band)
            rows.emplace_back(
                rect.left(), rect.top() + band, rect.width(), rect.height() - 2 * band);
    }
    return rows;
}

std::vector<PillWindow::Shape> PillWindow::grown(std::vector<Shape> shapes, double by)
{
    for (Shape& shape : shapes) {
        shape.rect.adjust(-by, -by, by, by);
        shape.radius += by;
    }
    return shapes;
}

void PillWindow::showEvent(QShowEvent* event)
{
    // Before the map request: a window manager reads these when it takes the window on, and
    // drops _NET_WM_STATE whenever the window is withdrawn.
    applyWindowHints();
    applyInputRegion();
    if (X11Windows::display()) {
        const bool composited = X11Windows::compositorRuns();
        if (std::exchange(m_composited, composited) != composited)
            emit compositedChanged();
    }
    applyOutline();
    m_shadowRestated = false;
    QQuickWindow::showEvent(event);
    if (X11Windows::display() && !flags().testFlag(Qt::X11BypassWindowManagerHint))
        X11Windows::restateFloatingOnceMapped(this);
}

void PillWindow::exposeEvent(QExposeEvent* event)
{
    QQuickWindow::exposeEvent(event);
    // A compositor may have made the frame's shadow while the frame was configured before its
    // map, not yet knowing it was translucent (xcompmgr); it drops that shadow when the window's
    // opacity is stated once the frame is on screen.
    if (isExposed() && !m_shadowRestated && m_composited) {
        m_shadowRestated = true;
        if (handle())
            WindowShape::current()->refuseShadow(winId());
    }
}

void PillWindow::applyOutline()
{
    if (!handle())
        return;
    // A window whose view has not said what it draws yet is left whole.
    if (!m_shapesGiven) {
        WindowShape::current()->set(winId(), WindowShape::Kind::bounding, std::nullopt);
        return;
    }
    WindowShape::current()->set(winId(), WindowShape::Kind::bounding,
        outline(m_composited ? grown(m_shapes, softEdge) : m_shapes, devicePixelRatio()));
}

void PillWindow::applyWindowHints()
{
    Display* display = X11Windows::display();
    if (!display)
        return;
    const ::Window window = ::Window(winId());

    X11Windows::floatEverywhere(display, window, overlayRole);

    // No input hint and no WM_TAKE_FOCUS: the window manager has no way to hand it the focus.
    // A window typed into keeps the hint, so that a click in it focuses it.
    X11Windows::setTakesFocus(display, window, m_input == Input::onClick);
    XFlush(display);
    // It draws its own soft edge; a compositor's shadow would fill its clear box.
    WindowShape::current()->refuseShadow(window);
}

void PillWindow::applyInputRegion()
{
    if (!handle())
        return;
    const std::shared_ptr<WindowShape> shape = WindowShape::current();
    if (m_input == Input::onClick && m_inputRect.isEmpty()) {
        shape->set(winId(), WindowShape::Kind::input, std::nullopt);
        return;
    }
    const double ratio = devicePixelRatio();
    std::vector<QRect> region;
    if (!m_inputRect.isEmpty()) {
        const QPoint topLeft(int(std::floor(m_inputRect.left() * ratio)),
            int(std::floor(m_inputRect.top() * ratio)));
        const QPoint bottomRight(int(std::ceil(m_inputRect.right() * ratio)),
            int(std::ceil(m_inputRect.bottom() * ratio)));
        region.emplace_back(
            topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    }
    shape->set(winId(), WindowShape::Kind::input, region);
}

} // namespace lumavert
