#include "platform/linux/X11WindowShape.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <vector>

namespace lumavert {
namespace {

Display* qtDisplay()
{
    const auto* x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

void X11WindowShape::set(quint64 window, Kind kind, const std::optional<std::vector<QRect>>& region)
{
    Display* display = qtDisplay();
    if (!display || !window)
        return;
    const int shapeKind = kind == Kind::bounding ? ShapeBounding : ShapeInput;
    if (!region) {
        XFixesSetWindowShapeRegion(display, ::Window(window), shapeKind, 0, 0, None);
        XFlush(display);
        return;
    }
    std::vector<XRectangle> rects;
    for (const QRect& rect : *region)
        rects.push_back(
            { short(rect.x()), short(rect.y()), static_cast<unsigned short>(rect.width()),
                static_cast<unsigned short>(rect.height()) });
    const XserverRegion shape = XFixesCreateRegion(display, rects.data(), int(rects.size()));
    XFixesSetWindowShapeRegion(display, ::Window(window), shapeKind, 0, 0, shape);
    XFixesDestroyRegion(display, shape);
    XFlush(display);
}

void X11WindowShape::refuseShadow(quint64 window)
{
    Display* display = qtDisplay();
    if (!display || !window)
        return;
    // compton's and picom's switch; KWin shadows only a window that names its shadow's pixmaps.
    const unsigned long none = 0;
    XChangeProperty(display, ::Window(window), XInternAtom(display, "_COMPTON_SHADOW", False),
        XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&none), 1);
    XDeleteProperty(display, ::Window(window), XInternAtom(display, "_KDE_NET_WM_SHADOW", False));
    // Fully opaque, which changes nothing drawn: the window manager copies it to its frame, and
    // xcompmgr works out the frame's shadow again at that change, now as a translucent window's:
    // none.
    const unsigned long opaque = 0xFFFFFFFF;
    XChangeProperty(display, ::Window(window),
        XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&opaque), 1);
    XFlush(display);
}

} // namespace lumavert
