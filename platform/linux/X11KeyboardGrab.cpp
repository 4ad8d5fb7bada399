#include "platform/linux/X11KeyboardGrab.h"

#include "platform/linux/X11ErrorGuard.h"

#include <X11/Xlib.h>

namespace lumavert {

X11KeyboardGrab::X11KeyboardGrab(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11KeyboardGrab::~X11KeyboardGrab()
{
    if (!m_display)
        return;
    X11ErrorGuard::unregisterDisplay(m_display);
    XCloseDisplay(m_display);
}

bool X11KeyboardGrab::open()
{
    if (m_display)
        return true;
    m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!m_display)
        return false;
    X11ErrorGuard::registerDisplay(m_display);
    // Never mapped: the server refuses every grab on it, after saying whether another client
    // holds the keyboard.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    m_probe = XCreateWindow(m_display, DefaultRootWindow(m_display), -1, -1, 1, 1, 0, 0, InputOnly,
        CopyFromParent, CWOverrideRedirect, &attributes);
    return true;
}

bool X11KeyboardGrab::heldElsewhere()
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return false;
    // A grab that succeeded, even for a moment, would send the focused window a FocusOut and a
    // FocusIn; the server answers "already grabbed" and "frozen" before it looks at the window.
    const int status
        = XGrabKeyboard(m_display, m_probe, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabKeyboard(m_display, CurrentTime);
        XFlush(m_display);
    }
    return status == AlreadyGrabbed || status == GrabFrozen;
}

} // namespace lumavert
