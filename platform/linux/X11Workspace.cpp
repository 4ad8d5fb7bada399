#include "platform/linux/X11Workspace.h"

#include "platform/linux/ProcessNaming.h"

#include <QFile>
#include <QMetaMethod>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// After Qt: Xlib defines macros that Qt headers must not see.
#include "platform/linux/X11ErrorGuard.h"
#include "platform/linux/X11WindowProperty.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace lumavert {
namespace {

QByteArray stringProperty(Display* display, Window window, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (atom == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, utf8, &actualType, &format,
            &count, &after, &data)
        != Success)
        return {};
    QByteArray value;
    if (data && format == 8)
        value = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return value;
}

bool hasAtom(Display* display, const std::vector<unsigned long>& atoms, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// Ordinary windows are layer 0; windows kept above, utility windows and docks sit higher. The
// desktop itself is left out.
std::optional<int> windowLayer(Display* display, Window window)
{
    const auto types = X11WindowProperty::list(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    const auto states = X11WindowProperty::list(display, window, "_NET_WM_STATE", XA_ATOM);
    if (hasAtom(display, types, "_NET_WM_WINDOW_TYPE_DESKTOP")
        || hasAtom(display, states, "_NET_WM_STATE_HIDDEN"))
        return std::nullopt;
    if (hasAtom(display, types, "_NET_WM_WINDOW_TYPE_DOCK"))
        return 20;
    const bool ordinary = types.empty() || hasAtom(display, types, "_NET_WM_WINDOW_TYPE_NORMAL")
        || hasAtom(display, types, "_NET_WM_WINDOW_TYPE_DIALOG");
    if (!ordinary || hasAtom(display, states, "_NET_WM_STATE_ABOVE"))
        return 3;
    return 0;
}

QByteArray procFile(qint32 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The window manager's own window while one runs: it names it on the root, and the window
// lives as long as the manager. One that quit leaves the root's properties behind, naming
// windows whose numbers the server may since have given to other clients.
Window liveManager(Display* display)
{
    const auto check = X11WindowProperty::cardinal(
        display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XWindowAttributes attributes {};
    if (!check || *check == None || !XGetWindowAttributes(display, Window(*check), &attributes))
        return None;
    return Window(*check);
}

} // namespace

// Waits on the X connection's socket, so that nothing runs while the desktop is still.
struct X11Workspace::Follower
{
    Display* display = nullptr;
    Atom activeWindow = None;
    Atom managerCheck = None;
    Window manager = None;
    // No window manager sets the active window: the focus itself is followed.
    bool followsFocus = false;
    bool chosen = false;
    std::unique_ptr<QSocketNotifier> notifier;
    X11Workspace* owner;

    explicit Follower(X11Workspace* workspace)
        : owner(workspace)
    {
    }

    ~Follower()
    {
        notifier.reset();
        if (display) {
            XCloseDisplay(display);
            X11ErrorGuard::unregisterDisplay(display);
        }
    }

    bool open(const QByteArray& displayName)
    {
        display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
        if (!display)
            return false;
        X11ErrorGuard::registerDisplay(display);
        activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        managerCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        chooseWhatToFollow();
        notifier
            = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        // Replies read so far may have brought events along.
        readEvents();
        return true;
    }

    // Without a window manager the focus moves between top-level windows, and the root hears
    // of none of it: each top-level window is listened to, and new ones as they come. A
    // manager's coming shows on the root, its going as its window's end.
    void chooseWhatToFollow()
    {
        const Window root = DefaultRootWindow(display);
        manager = liveManager(display);
        const bool focus = manager == None;
        if (manager != None)
            XSelectInput(display, manager, StructureNotifyMask);
        if (chosen && focus == followsFocus) {
            XFlush(display);
            return;
        }
        chosen = true;
        followsFocus = focus;
        XSelectInput(display, root,
            PropertyChangeMask | (focus ? SubstructureNotifyMask | FocusChangeMask : NoEventMask));
        Window rootReturn = None;
        Window parent = None;
        Window* kids = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &kids, &count) && kids) {
            for (unsigned int i = 0; i < count; ++i)
                if (kids[i] != manager)
                    XSelectInput(display, kids[i], focus ? FocusChangeMask : NoEventMask);
        }
        if (kids)
            XFree(kids);
        XFlush(display);
    }

    void readEvents()
    {
        bool changed = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case PropertyNotify:
                if (event.xproperty.atom == activeWindow) {
                    changed = true;
                } else if (event.xproperty.atom == managerCheck) {
                    changed = true;
                    chooseWhatToFollow();
                }
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == manager) {
                    changed = true;
                    chooseWhatToFollow();
                }
                break;
            case FocusIn:
            case FocusOut:
                changed = changed || followsFocus;
                break;
            case CreateNotify:
                if (followsFocus) {
                    XSelectInput(display, event.xcreatewindow.window, FocusChangeMask);
                    XFlush(display);
                    // It may have taken the focus before it was listened to.
                    changed = true;
                }
                break;
            default:
                break;
            }
        }
        if (changed)
            emit owner->frontmostChanged();
    }
};

X11Workspace::X11Workspace(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11Workspace::~X11Workspace()
{
    m_follower.reset();
    if (m_display) {
        XCloseDisplay(m_display);
        X11ErrorGuard::unregisterDisplay(m_display);
    }
}

bool X11Workspace::open()
{
    if (!m_display) {
        m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
        if (m_display)
            X11ErrorGuard::registerDisplay(m_display);
    }
    return m_display != nullptr;
}

std::optional<Workspace::RunningApplication> X11Workspace::applicationOfWindow(unsigned long start)
{
    // The focus may sit on a child of the application's top-level window.
    Window window = start;
    while (window != None) {
        const auto pid = X11WindowProperty::processID(m_display, window);
        if (pid && *pid > 0) {
            XClassHint hint { nullptr, nullptr };
            QByteArray instance;
            QByteArray windowClass;
            if (XGetClassHint(m_display, window, &hint)) {
                instance = hint.res_name;
                windowClass = hint.res_class;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            const ProcessNaming::Naming naming = ProcessNaming::ofX11Window(qint32(*pid),
                stringProperty(m_display, window, "_GTK_APPLICATION_ID"), instance, windowClass);
            return RunningApplication { qint32(*pid), naming.id, naming.name };
        }
        Window root = None;
        Window parent = None;
        Window* kids = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &kids, &count))
            break;
        if (kids)
            XFree(kids);
        if (parent == root)
            break;
        window = parent;
    }
    return std::nullopt;
}

std::optional<Workspace::RunningApplication> X11Workspace::frontmostApplication()
{
    std::lock_guard lock(m_mutex);
    const auto window = activeWindow();
    if (!window)
        return std::nullopt;
    return applicationOfWindow(*window);
}

std::optional<quint64> X11Workspace::frontmostWindow()
{
    std::lock_guard lock(m_mutex);
    const auto window = activeWindow();
    if (!window)
        return std::nullopt;
    return quint64(*window);
}

// The window manager's active window, else the window with the input focus. Under m_mutex.
std::optional<unsigned long> X11Workspace::activeWindow()
{
    if (!open())
        return std::nullopt;
    const Window root = DefaultRootWindow(m_display);
    if (liveManager(m_display) != None) {
        if (const auto active
            = X11WindowProperty::cardinal(m_display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
            active && *active != None)
            return *active;
    }
    Window window = None;
    int revert = 0;
    XGetInputFocus(m_display, &window, &revert);
    if (window == None || window == PointerRoot || window == root)
        return std::nullopt;
    return window;
}

void X11Workspace::connectNotify(const QMetaMethod& signal)
{
    if (m_follower || signal != QMetaMethod::fromSignal(&Workspace::frontmostChanged))
        return;
    auto follower = std::make_unique<Follower>(this);
    if (follower->open(m_displayName))
        m_follower = std::move(follower);
}

std::optional<Workspace::RunningApplication> X11Workspace::runningApplication(qint32 pid)
{
    if (auto frontmost = frontmostApplication(); frontmost && frontmost->processIdentifier == pid)
        return frontmost;
    std::lock_guard lock(m_mutex);
    if (!open() || pid <= 0)
        return std::nullopt;
    // Top-level windows, and their children under a reparenting window manager.
    const std::function<std::optional<RunningApplication>(Window, int)> search
        = [&](Window parent, int depth) -> std::optional<RunningApplication> {
        Window root = None;
        Window up = None;
        Window* kids = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, parent, &root, &up, &kids, &count))
            return std::nullopt;
        std::optional<RunningApplication> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (X11WindowProperty::processID(m_display, kids[i]) == long(pid))
                found = applicationOfWindow(kids[i]);
            else if (depth < 1)
                found = search(kids[i], depth + 1);
        }
        if (kids)
            XFree(kids);
        return found;
    };
    if (auto found = search(DefaultRootWindow(m_display), 0))
        return found;
    if (procFile(pid, "comm").isEmpty())
        return std::nullopt;
    const ProcessNaming::Naming naming = ProcessNaming::ofX11Window(pid, {}, {}, {});
    return RunningApplication { pid, naming.id, naming.name };
}

QByteArray X11Workspace::processName(qint32 pid)
{
    if (pid <= 0)
        return {};
    return procFile(pid, "comm").trimmed();
}

} // namespace lumavert

namespace lumavert {

std::vector<Workspace::WindowInfo> X11Workspace::onScreenWindows()
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return {};
    const Window root = DefaultRootWindow(m_display);
    // Bottom to top.
    std::vector<unsigned long> stack
        = X11WindowProperty::list(m_display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (stack.empty()) {
        Window rootReturn = None;
        Window parent = None;
        Window* kids = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, root, &rootReturn, &parent, &kids, &count) && kids)
            stack.assign(kids, kids + count);
        if (kids)
            XFree(kids);
    }
    std::vector<WindowInfo> windows;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const Window window = *it;
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes)
            || attributes.map_state != IsViewable)
            continue;
        const auto pid = X11WindowProperty::processID(m_display, window);
        const auto layer = windowLayer(m_display, window);
        if (!pid || !layer)
            continue;
        int x = 0;
        int y = 0;
        Window child = None;
        if (!XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child))
            continue;
        windows.push_back(
            { qint32(*pid), *layer, QRectF(x, y, attributes.width, attributes.height) });
    }
    return windows;
}

} // namespace lumavert

namespace lumavert {

bool X11Workspace::activate(qint32 pid)
{
    std::lock_guard lock(m_mutex);
    if (!open() || pid <= 0)
        return false;
    const Window root = DefaultRootWindow(m_display);
    // The topmost of the process's managed windows.
    const std::vector<unsigned long> stack
        = X11WindowProperty::list(m_display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    Window target = None;
    for (auto it = stack.rbegin(); it != stack.rend() && target == None; ++it)
        if (X11WindowProperty::processID(m_display, *it) == long(pid))
            target = *it;
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    if (target == None || active == None)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = active;
    event.xclient.format = 32;
    // Source 2: a request on the user's behalf, which window managers do not refuse as focus
    // stealing.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = 0;
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
    return true;
}

} // namespace lumavert

namespace lumavert {
namespace {

std::optional<QString> titleOf(Display* display, Window window)
{
    const QByteArray name = stringProperty(display, window, "_NET_WM_NAME");
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    XTextProperty text {};
    if (!XGetWMName(display, window, &text) || !text.value)
        return std::nullopt;
    // WM_NAME is Latin-1 or compound text; a title read wrong is better than none.
    std::optional<QString> title;
    if (text.format == 8)
        title = QString::fromLatin1(reinterpret_cast<const char*>(text.value), int(text.nitems));
    XFree(text.value);
    return title;
}

} // namespace

std::optional<std::vector<Workspace::ClientWindow>> X11Workspace::clientWindows()
{
    std::lock_guard lock(m_mutex);
    if (!open() || liveManager(m_display) == None)
        return std::nullopt;
    const Window root = DefaultRootWindow(m_display);
    const Atom stacking = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", True);
    if (stacking == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, root, stacking, 0, 4096, False, XA_WINDOW, &actualType,
            &format, &count, &after, &data)
        != Success)
        return std::nullopt;
    // A manager that keeps no such list: no way to tell whose pixels are whose.
    if (actualType != XA_WINDOW || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    std::vector<unsigned long> stack;
    if (data) {
        const auto* items = reinterpret_cast<unsigned long*>(data);
        stack.assign(items, items + count);
        XFree(data);
    }

    std::vector<ClientWindow> windows;
    for (const Window window : stack) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes)
            || attributes.map_state != IsViewable)
            continue;
        int x = 0;
        int y = 0;
        Window child = None;
        if (!XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child))
            continue;
        QRectF frame(x, y, attributes.width, attributes.height);
        const QRectF clientFrame = frame;
        // The decoration shows the title too.
        const auto extents
            = X11WindowProperty::list(m_display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (extents.size() == 4)
            frame.adjust(
                -double(extents[0]), -double(extents[2]), double(extents[1]), double(extents[3]));

        ClientWindow client;
        client.frame = frame;
        client.window = quint64(window);
        client.clientFrame = clientFrame;
        const auto pid = X11WindowProperty::processID(m_display, window);
        client.processIdentifier = pid ? qint32(*pid) : 0;
        XClassHint hint { nullptr, nullptr };
        QByteArray instance;
        QByteArray windowClass;
        if (XGetClassHint(m_display, window, &hint)) {
            instance = hint.res_name;
            windowClass = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        for (const QByteArray& name : { instance, windowClass })
            if (!name.isEmpty())
                client.classNames << QString::fromUtf8(name);
        client.bundleIdentifier = ProcessNaming::ofX11Window(client.processIdentifier,
            stringProperty(m_display, window, "_GTK_APPLICATION_ID"), instance, windowClass)
                                      .id;
        client.title = titleOf(m_display, window).value_or(QString());
        windows.push_back(std::move(client));
    }
    return windows;
}

std::vector<Workspace::ClientWindow> X11Workspace::unmanagedWindows()
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return {};
    const Window root = DefaultRootWindow(m_display);
    Window rootReturn = None;
    Window parent = None;
    Window* kids = nullptr;
    unsigned int count = 0;
    // The root's children, bottom to top: override-redirect windows are among them.
    if (!XQueryTree(m_display, root, &rootReturn, &parent, &kids, &count) || !kids)
        return {};
    const std::vector<Window> stack(kids, kids + count);
    XFree(kids);
    std::vector<ClientWindow> windows;
    for (const Window window : stack) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes)
            || attributes.map_state != IsViewable || !attributes.override_redirect)
            continue;
        ClientWindow popup;
        popup.frame = QRectF(attributes.x, attributes.y, attributes.width, attributes.height);
        popup.clientFrame = popup.frame;
        popup.window = quint64(window);
        const auto pid = X11WindowProperty::processID(m_display, window);
        popup.processIdentifier = pid ? qint32(*pid) : 0;
        XClassHint hint { nullptr, nullptr };
        if (XGetClassHint(m_display, window, &hint)) {
            for (const char* name : { hint.res_name, hint.res_class })
                if (name && *name)
                    popup.classNames << QString::fromUtf8(name);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        windows.push_back(std::move(popup));
    }
    return windows;
}

std::optional<QString> X11Workspace::windowTitle(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (!open())
        return std::nullopt;
    const Window root = DefaultRootWindow(m_display);
    // A browser's table id names its family: "firefox" also finds "firefox-esr", and a window
    // named only by its class ("Chromium") still counts.
    auto belongs = [&](Window window) {
        const auto application = applicationOfWindow(window);
        if (!application)
            return false;
        const QString id = application->bundleIdentifier;
        if (id.compare(bundleIdentifier, Qt::CaseInsensitive) == 0)
            return true;
        return id.startsWith(bundleIdentifier, Qt::CaseInsensitive)
            && QStringLiteral("-.").contains(id.at(bundleIdentifier.size()));
    };
    if (liveManager(m_display) != None) {
        if (const auto active
            = X11WindowProperty::cardinal(m_display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
            active && *active != None && belongs(*active))
            return titleOf(m_display, *active);
    }
    // Bottom to top.
    const std::vector<unsigned long> stack
        = X11WindowProperty::list(m_display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (belongs(*it))
            return titleOf(m_display, *it);
    }
    return std::nullopt;
}

} // namespace lumavert
