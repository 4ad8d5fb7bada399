#include "platform/linux/X11WindowMover.h"

#include "platform/linux/X11ErrorGuard.h"
#include "platform/linux/X11WindowProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace lumavert {
namespace {

bool listsAtom(Display* display, const std::vector<unsigned long>& atoms, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

struct Extents
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

Extents frameExtents(Display* display, Window window)
{
    const auto values = X11WindowProperty::list(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (values.size() < 4)
        return {};
    return { int(values[0]), int(values[1]), int(values[2]), int(values[3]) };
}

} // namespace

X11WindowMover::X11WindowMover(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11WindowMover::~X11WindowMover()
{
    if (!m_display)
        return;
    X11ErrorGuard::unregisterDisplay(m_display);
    XCloseDisplay(m_display);
}

bool X11WindowMover::open()
{
    if (m_display)
        return true;
    m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    // A window that goes between two requests is an answer, not a reason to end the process.
    if (m_display)
        X11ErrorGuard::registerDisplay(m_display);
    return m_display != nullptr;
}

unsigned long X11WindowMover::windowOf(qint32 pid)
{
    if (pid <= 0)
        return 0;
    // Only the window manager's own clients: never a window the user cannot see as one.
    for (unsigned long window : X11WindowProperty::list(
             m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto pids
            = X11WindowProperty::list(m_display, Window(window), "_NET_WM_PID", XA_CARDINAL);
        if (!pids.empty() && qint32(pids.front()) == pid)
            return window;
    }
    return 0;
}

std::optional<QRect> X11WindowMover::frameOf(qint32 pid)
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return std::nullopt;
    const unsigned long window = windowOf(pid);
    if (!window)
        return std::nullopt;
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(m_display, Window(window), &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(
        m_display, Window(window), DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    const Extents extents = frameExtents(m_display, Window(window));
    return QRect(x - extents.left, y - extents.top, attributes.width + extents.left + extents.right,
        attributes.height + extents.top + extents.bottom);
}

WindowMover::Outcome X11WindowMover::place(qint32 pid, const QRect& frame)
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return Outcome::unsupported;
    const unsigned long window = windowOf(pid);
    if (!window)
        return Outcome::noWindow;
    const Window root = DefaultRootWindow(m_display);
    const auto states
        = X11WindowProperty::list(m_display, Window(window), "_NET_WM_STATE", XA_ATOM);
    if (listsAtom(m_display, states, "_NET_WM_STATE_FULLSCREEN"))
        return Outcome::fullScreen;
    const Extents extents = frameExtents(m_display, Window(window));
    const int width = std::max(1, frame.width() - extents.left - extents.right);
    const int height = std::max(1, frame.height() - extents.top - extents.bottom);
    const auto supported = X11WindowProperty::list(m_display, root, "_NET_SUPPORTED", XA_ATOM);
    if (listsAtom(m_display, supported, "_NET_MOVERESIZE_WINDOW")) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = XInternAtom(m_display, "_NET_MOVERESIZE_WINDOW", False);
        event.xclient.format = 32;
        // North-west gravity (the frame's corner), x, y, width and height given, from a
        // pager-like source: the user asked for it.
        event.xclient.data.l[0] = NorthWestGravity | (0xF << 8) | (2 << 12);
        event.xclient.data.l[1] = frame.x();
        event.xclient.data.l[2] = frame.y();
        event.xclient.data.l[3] = width;
        event.xclient.data.l[4] = height;
        XSendEvent(
            m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMoveResizeWindow(m_display, Window(window), frame.x() + extents.left,
            frame.y() + extents.top, unsigned(width), unsigned(height));
    }
    XFlush(m_display);
    return Outcome::moved;
}

} // namespace lumavert
