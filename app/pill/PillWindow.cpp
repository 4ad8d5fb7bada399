#include "app/pill/PillWindow.h"

#include "app/pill/PillPlacement.h"
#include "app/ui/X11Windows.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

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
    QQuickWindow::showEvent(event);
    if (X11Windows::display() && !flags().testFlag(Qt::X11BypassWindowManagerHint))
        X11Windows::restateFloatingOnceMapped(this);
}

void PillWindow::applyOutline()
{
    Display* display = X11Windows::display();
    if (!display || !handle())
        return;
    const ::Window window = ::Window(winId());
    // A window whose view has not said what it draws yet is left whole.
    if (m_composited || !m_shapesGiven) {
        XFixesSetWindowShapeRegion(display, window, ShapeBounding, 0, 0, None);
    } else {
        std::vector<XRectangle> rects;
        for (const QRect& row : outline(m_shapes, devicePixelRatio()))
            rects.push_back(
                { short(row.x()), short(row.y()), static_cast<unsigned short>(row.width()),
                    static_cast<unsigned short>(row.height()) });
        const XserverRegion region = XFixesCreateRegion(display, rects.data(), int(rects.size()));
        XFixesSetWindowShapeRegion(display, window, ShapeBounding, 0, 0, region);
        XFixesDestroyRegion(display, region);
    }
    XFlush(display);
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
}

void PillWindow::applyInputRegion()
{
    Display* display = X11Windows::display();
    if (!display || !handle())
        return;
    if (m_input == Input::onClick && m_inputRect.isEmpty()) {
        XFixesSetWindowShapeRegion(display, ::Window(winId()), ShapeInput, 0, 0, None);
        XFlush(display);
        return;
    }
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
