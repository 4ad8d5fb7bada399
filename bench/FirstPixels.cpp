#include "bench/FirstPixels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <functional>
#include <memory>
#include <utility>

namespace lumavert::bench {
namespace {

// A window that goes between an event and the question about it is no failure here.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

FirstPixels::FirstPixels(QByteArray title)
    : m_title(std::move(title))
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    XSetErrorHandler(ignoreErrors);
    int errorBase = 0;
    int eventBase = 0;
    if (!XDamageQueryExtension(m_display, &eventBase, &errorBase))
        return;
    m_damageEvent = eventBase + XDamageNotify;
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    trackTree(DefaultRootWindow(m_display));
    XSync(m_display, False);
}

FirstPixels::~FirstPixels()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void FirstPixels::track(unsigned long window)
{
    if (m_tracked.count(window))
        return;
    // The damage object goes with its window.
    m_tracked[window] = XDamageCreate(m_display, window, XDamageReportNonEmpty);
}

void FirstPixels::trackTree(unsigned long window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        if (named(children[i]))
            track(children[i]);
        // A window manager holds its clients inside frames of its own.
        trackTree(children[i]);
    }
    if (children)
        XFree(children);
}

bool FirstPixels::named(unsigned long window)
{
    char* name = nullptr;
    const bool same = XFetchName(m_display, window, &name) && name && m_title == name;
    if (name)
        XFree(name);
    return same;
}

void FirstPixels::arm()
{
    if (!isOpen())
        return;
    trackTree(DefaultRootWindow(m_display));
    // Each window's damage so far is let go, so that its next draw reports again.
    for (const auto& [window, damage] : m_tracked)
        XDamageSubtract(m_display, damage, None, None);
    XSync(m_display, False);
    readEvents();
    m_drew = false;
}

bool FirstPixels::readEvents()
{
    bool drew = false;
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == CreateNotify) {
            track(event.xcreatewindow.window);
        } else if (event.type == m_damageEvent) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            // Read again at once, so that each window's next draw reports too.
            XDamageSubtract(m_display, damage.damage, None, None);
            if (named(damage.drawable))
                drew = true;
        }
    }
    m_drew = m_drew || drew;
    return drew;
}

bool FirstPixels::drewSinceArm()
{
    if (!isOpen())
        return false;
    XSync(m_display, False);
    readEvents();
    return m_drew;
}

std::optional<double> FirstPixels::waitForDraw(
    std::chrono::steady_clock::time_point since, int timeoutMs)
{
    if (!isOpen())
        return std::nullopt;
    const auto until = since + std::chrono::milliseconds(timeoutMs);
    XFlush(m_display);
    while (std::chrono::steady_clock::now() < until) {
        if (readEvents())
            return std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - since)
                .count();
        pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
        poll(&fd, 1, 2);
    }
    return std::nullopt;
}

QByteArray windowManager()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return "none";
    const std::unique_ptr<Display, int (*)(Display*)> closing(display, XCloseDisplay);
    // A manager that quit leaves its window named on the root: asking a gone window is no fault.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const std::unique_ptr<void, std::function<void(void*)>> restoring(
        display, [previous](void*) { XSetErrorHandler(previous); });
    const auto windowOn = [display](Window window, const char* name, Atom type) {
        QByteArray value;
        Atom got = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                type, &got, &format, &count, &after, &data)
                == Success
            && data) {
            if (got == type)
                value = QByteArray(reinterpret_cast<const char*>(data),
                    int(format == 32 ? count * sizeof(long) : count * (format / 8)));
            XFree(data);
        }
        return value;
    };
    const QByteArray check
        = windowOn(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() < int(sizeof(long)))
        return "none";
    const Window manager = Window(*reinterpret_cast<const long*>(check.constData()));
    const QByteArray name
        = windowOn(manager, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return name.isEmpty() ? QByteArray("unnamed") : name;
}

} // namespace lumavert::bench
