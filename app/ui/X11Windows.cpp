#include "app/ui/X11Windows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace lumavert::X11Windows {
namespace {

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

} // namespace

Display* display()
{
    const auto* x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool compositorRuns()
{
    Display* x = display();
    if (!x)
        return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x));
    return XGetSelectionOwner(x, atom(x, name.constData())) != None;
}

bool managerCannotFloat(Display* display)
{
    const Window root = DefaultRootWindow(display);
    // The property's first value, a window; nothing when it is unset or of another kind.
    const auto windowOn = [display](Window window, Atom property) -> std::optional<Window> {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                &count, &after, &data)
                != Success
            || !data)
            return std::nullopt;
        std::optional<Window> value;
        if (type == XA_WINDOW && format == 32 && count == 1)
            value = *reinterpret_cast<Window*>(data);
        XFree(data);
        return value;
    };
    // A manager that has gone leaves its check window named on the root: it must name itself.
    const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
    const std::optional<Window> manager = windowOn(root, check);
    if (!manager || windowOn(*manager, check) != manager)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, atom(display, "_NET_SUPPORTED"), 0, 4096, False, XA_ATOM,
            &type, &format, &count, &after, &data)
            != Success
        || !data)
        return true;
    bool above = false;
    if (type == XA_ATOM && format == 32) {
        const Atom wanted = atom(display, "_NET_WM_STATE_ABOVE");
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        above = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    XFree(data);
    return !above;
}

void floatEverywhere(Display* display, unsigned long window, const char* role)
{
    std::vector<Atom> states { atom(display, "_NET_WM_STATE_ABOVE"),
        atom(display, "_NET_WM_STATE_STICKY"), atom(display, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(display, "_NET_WM_STATE_SKIP_PAGER") };
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
    unsigned long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, window, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<unsigned char*>(&allDesktops), 1);
    XChangeProperty(display, window, atom(display, "WM_WINDOW_ROLE"), XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(role), int(qstrlen(role)));
    // A group of its own: KWin hides an application's utility windows while another
    // application is active, unless the utility window is alone in its group.
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints fresh {};
    XWMHints* target = hints ? hints : &fresh;
    target->flags |= WindowGroupHint;
    target->window_group = window;
    XSetWMHints(display, window, target);
    if (hints)
        XFree(hints);
}

void restateFloatingOnceMapped(QWindow* window)
{
    QTimer::singleShot(0, window, [window = QPointer<QWindow>(window)] {
        Display* x = display();
        if (!x || !window || !window->isVisible())
            return;
        const ::Window id = ::Window(window->winId());
        const ::Window root = DefaultRootWindow(x);
        const auto ask = [&](const char* message, std::initializer_list<long> data) {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = id;
            event.xclient.message_type = atom(x, message);
            event.xclient.format = 32;
            int i = 0;
            for (const long value : data)
                event.xclient.data.l[i++] = value;
            XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        };
        // Add (1) two states at a time, as an application (1) asks.
        ask("_NET_WM_STATE",
            { 1, long(atom(x, "_NET_WM_STATE_ABOVE")), long(atom(x, "_NET_WM_STATE_STICKY")), 1 });
        ask("_NET_WM_STATE",
            { 1, long(atom(x, "_NET_WM_STATE_SKIP_TASKBAR")),
                long(atom(x, "_NET_WM_STATE_SKIP_PAGER")), 1 });
        ask("_NET_WM_DESKTOP", { long(0xFFFFFFFF), 1 });
        XFlush(x);
    });
}

void setTakesFocus(Display* display, unsigned long window, bool takes)
{
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints fresh {};
    XWMHints* target = hints ? hints : &fresh;
    target->flags |= InputHint;
    target->input = takes ? True : False;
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
}

void setShape(
    Display* display, unsigned long window, int kind, const std::optional<QRegion>& region)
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

} // namespace lumavert::X11Windows
