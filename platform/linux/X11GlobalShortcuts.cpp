#include "platform/linux/X11GlobalShortcuts.h"

#include "platform/linux/X11ErrorGuard.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace lumavert {
namespace {

// A grab names exact modifiers: Caps Lock and Num Lock (Mod2) must not stop the shortcut.
constexpr unsigned int kLockVariants[] = { 0, LockMask, Mod2Mask, LockMask | Mod2Mask };

unsigned int xModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

X11GlobalShortcuts::X11GlobalShortcuts(QByteArray displayName, QObject* parent)
    : GlobalShortcuts(parent)
{
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return;
    X11ErrorGuard::registerDisplay(m_display);
    X11ErrorGuard::keepErrors(m_display);
    // Without detectable auto-repeat a held key sends release and press pairs.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_display, True, &supported);
    m_notifier
        = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11GlobalShortcuts::~X11GlobalShortcuts()
{
    if (!m_display)
        return;
    m_notifier.reset();
    for (const auto& [name, grab] : m_grabs)
        ungrab(grab);
    XSync(m_display, False);
    X11ErrorGuard::unregisterDisplay(m_display);
    XCloseDisplay(m_display);
}

unsigned long X11GlobalShortcuts::keysym(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Comma:
        return XK_comma;
    case Qt::Key_Period:
        return XK_period;
    case Qt::Key_Slash:
        return XK_slash;
    case Qt::Key_Semicolon:
        return XK_semicolon;
    case Qt::Key_Minus:
        return XK_minus;
    case Qt::Key_Equal:
        return XK_equal;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    default:
        return 0;
    }
}

void X11GlobalShortcuts::ungrab(const Grab& grab)
{
    const Window root = DefaultRootWindow(m_display);
    for (const unsigned int lock : kLockVariants)
        XUngrabKey(m_display, grab.keycode, grab.modifiers | lock, root);
}

bool X11GlobalShortcuts::bind(const QString& name, std::optional<QKeyCombination> shortcut)
{
    if (!m_display)
        return !shortcut;
    if (const auto old = m_grabs.find(name); old != m_grabs.end()) {
        ungrab(old->second);
        m_grabs.erase(old);
    }
    if (!shortcut) {
        XFlush(m_display);
        return true;
    }
    const unsigned long sym = keysym(shortcut->key());
    const int keycode = sym ? XKeysymToKeycode(m_display, sym) : 0;
    if (!keycode)
        return false;
    Grab grab { keycode, xModifiers(shortcut->keyboardModifiers()) };
    const Window root = DefaultRootWindow(m_display);
    X11ErrorGuard::takeErrors(m_display);
    for (const unsigned int lock : kLockVariants)
        XGrabKey(
            m_display, keycode, grab.modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    // Another client holding the combination answers with BadAccess.
    if (!X11ErrorGuard::takeErrors(m_display).empty()) {
        ungrab(grab);
        XFlush(m_display);
        return false;
    }
    XSelectInput(m_display, root, KeyPressMask | KeyReleaseMask);
    m_grabs[name] = std::move(grab);
    return true;
}

void X11GlobalShortcuts::readEvents()
{
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const unsigned int state
            = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        for (auto& [name, grab] : m_grabs) {
            if (int(event.xkey.keycode) != grab.keycode)
                continue;
            if (event.type == KeyPress) {
                const bool wasDown = grab.down;
                grab.down = state == grab.modifiers;
                if (grab.down && !wasDown)
                    notePressKeptFromApplications();
            } else if (grab.down) {
                grab.down = false;
                // A copy: a receiver may rebind this very name.
                const QString told = name;
                emit triggered(told);
                break;
            }
        }
    }
}

} // namespace lumavert
