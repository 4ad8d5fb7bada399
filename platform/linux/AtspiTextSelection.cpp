#include "platform/linux/AtspiTextSelection.h"

#include "platform/linux/AtspiAccessibility.h"

#include <QCoreApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// After Qt's headers: Xlib's macros would break them.
#include "platform/linux/X11ErrorGuard.h"
#include "platform/linux/X11WindowProperty.h"

#include <poll.h>

#include <chrono>
#include <vector>

namespace lumavert {

namespace {

const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
// AT-SPI's screen coordinates.
constexpr uint coordinatesOnScreen = 0;
// AT-SPI's text granularity of a laid-out line.
constexpr uint granularityLine = 3;
// Deeper than any toolkit nests its widgets.
constexpr int depthLimit = 64;
// One property's worth of selected text, in 32-bit units: 4 MiB.
constexpr long maxPrimaryLongs = 1 << 20;

bool answeredTrue(const std::optional<QList<QVariant>>& reply)
{
    return reply && !reply->isEmpty() && reply->constFirst().toBool();
}

// Every window below `window`, depth first; X trees are shallow, and the walk is bounded.
void collectWindows(Display* display, Window window, std::vector<Window>& into, int depth)
{
    into.push_back(window);
    if (depth > 3 || into.size() > 4096)
        return;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectWindows(display, children[i], into, depth + 1);
    if (children)
        XFree(children);
}

// The PRIMARY selection converted to `target` into a property of a window of our own; nothing
// when the owner refuses or does not answer by `deadline`. A text too large for one property
// (handed over in INCR pieces) is not read.
std::optional<QString> convertPrimary(
    Display* display, const char* target, std::chrono::steady_clock::time_point deadline)
{
    const Atom targetAtom = XInternAtom(display, target, False);
    const Atom property = XInternAtom(display, "_LUMAVERT_PRIMARY", False);
    const Window requestor
        = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, XA_PRIMARY, targetAtom, property, requestor, CurrentTime);
    XFlush(display);

    std::optional<QString> text;
    bool answered = false;
    while (!answered) {
        while (!answered && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            answered = event.type == SelectionNotify && event.xselection.requestor == requestor;
            if (answered && event.xselection.property == None) {
                XDestroyWindow(display, requestor);
                return std::nullopt;
            }
        }
        if (answered)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd connection { ConnectionNumber(display), POLLIN, 0 };
        ::poll(&connection, 1, int(left.count()));
    }
    if (answered) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, requestor, property, 0, maxPrimaryLongs, True,
                AnyPropertyType, &type, &format, &count, &remaining, &data)
                == Success
            && data && format == 8 && type != XInternAtom(display, "INCR", False)) {
            const auto* bytes = reinterpret_cast<const char*>(data);
            text = type == XA_STRING ? QString::fromLatin1(bytes, qsizetype(count))
                                     : QString::fromUtf8(bytes, qsizetype(count));
        }
        if (data)
            XFree(data);
    }
    XDestroyWindow(display, requestor);
    XFlush(display);
    return text;
}

} // namespace

AtspiTextSelection::AtspiTextSelection(std::shared_ptr<Workspace> workspace, QByteArray displayName)
    : AtspiTextSelection(
        AtspiBus::addressFromSession(), std::move(workspace), std::move(displayName))
{
}

AtspiTextSelection::AtspiTextSelection(
    const QString& busAddress, std::shared_ptr<Workspace> workspace, QByteArray displayName)
    : m_bus(QStringLiteral("lumavert-selection"), busAddress)
    , m_workspace(std::move(workspace))
    , m_displayName(std::move(displayName))
{
}

AtspiTextSelection::~AtspiTextSelection()
{
    if (m_display) {
        X11ErrorGuard::unregisterDisplay(m_display);
        XCloseDisplay(m_display);
    }
}

std::optional<AtspiTextSelection::CodePoints> AtspiTextSelection::codePoints(
    const Element& element, Range range, Timeout timeout)
{
    const auto read = m_bus.text(element, timeout);
    if (!read)
        return std::nullopt;
    const QString& current = *read;
    if (range.location < 0 || range.length < 0 || range.location + range.length > current.size())
        return std::nullopt;
    const bool qt = m_bus.isQt(element, timeout).value_or(false);
    return CodePoints { Atspi::fromUtf16(current, range.location, qt),
        Atspi::fromUtf16(current, range.location + range.length, qt) };
}

bool AtspiTextSelection::select(const Element& element, Range range, Timeout timeout)
{
    const auto points = codePoints(element, range, timeout);
    if (!points)
        return false;
    if (points->end == points->start)
        return answeredTrue(m_bus.call(element, Atspi::textInterface,
            QStringLiteral("SetCaretOffset"), { points->start }, timeout));
    const auto count
        = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetNSelections"), {}, timeout);
    const bool hasOne = count && !count->isEmpty() && count->constFirst().toInt() > 0;
    return answeredTrue(m_bus.call(element, Atspi::textInterface,
        hasOne ? QStringLiteral("SetSelection") : QStringLiteral("AddSelection"),
        hasOne ? QList<QVariant> { 0, points->start, points->end }
               : QList<QVariant> { points->start, points->end },
        timeout));
}

bool AtspiTextSelection::focus(const Element& element, Timeout timeout)
{
    return answeredTrue(
        m_bus.call(element, componentInterface, QStringLiteral("GrabFocus"), {}, timeout));
}

std::optional<QRectF> AtspiTextSelection::bounds(
    const Element& element, Range range, Timeout timeout)
{
    const auto points = codePoints(element, range, timeout);
    if (!points)
        return std::nullopt;
    const auto reply = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetRangeExtents"),
        { points->start, points->end, coordinatesOnScreen }, timeout);
    if (!reply || reply->size() < 4)
        return std::nullopt;
    const QRectF rect(
        reply->at(0).toInt(), reply->at(1).toInt(), reply->at(2).toInt(), reply->at(3).toInt());
    // Toolkits answer an empty box at the origin for text they do not lay out.
    if (rect.width() <= 0 && rect.height() <= 0)
        return std::nullopt;
    return rect;
}

std::optional<QString> AtspiTextSelection::text(
    const Element& element, Range range, Timeout timeout)
{
    const auto points = codePoints(element, range, timeout);
    if (!points)
        return std::nullopt;
    const auto reply = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetText"),
        { points->start, points->end }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().toString();
}

std::optional<TextSelection::Range> AtspiTextSelection::lineAt(
    const Element& element, int index, Timeout timeout)
{
    const auto whole = m_bus.text(element, timeout);
    if (!whole)
        return std::nullopt;
    const QString& current = *whole;
    if (index < 0 || index > current.size())
        return std::nullopt;
    const bool qt = m_bus.isQt(element, timeout).value_or(false);
    const int offset = Atspi::fromUtf16(current, index, qt);
    const auto reply = m_bus.call(element, Atspi::textInterface,
        QStringLiteral("GetStringAtOffset"), { offset, granularityLine }, timeout);
    if (!reply || reply->size() < 3)
        return std::nullopt;
    const int start = reply->at(1).toInt();
    const int end = reply->at(2).toInt();
    if (start < 0 || end < start)
        return std::nullopt;
    const int from = Atspi::toUtf16(current, start, qt);
    return Range { from, Atspi::toUtf16(current, end, qt) - from };
}

bool AtspiTextSelection::openDisplay()
{
    if (!m_display) {
        m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
        if (m_display)
            X11ErrorGuard::registerDisplay(m_display);
    }
    return m_display != nullptr;
}

std::optional<qint32> AtspiTextSelection::processOfWindow(unsigned long window)
{
    std::lock_guard lock(m_displayMutex);
    if (!openDisplay() || window == None)
        return std::nullopt;
    if (const auto pid = X11WindowProperty::processID(m_display, window))
        return qint32(*pid);
    // Windows of one client share the bits above the server's resource mask, which Xlib keeps
    // in the display's fourth private field (Xlibint.h names it resource_mask).
    const unsigned long mask
        = ~static_cast<unsigned long>(reinterpret_cast<_XPrivDisplay>(m_display)->private4);
    std::vector<Window> windows;
    collectWindows(m_display, DefaultRootWindow(m_display), windows, 0);
    for (const Window candidate : windows)
        if ((candidate & mask) == (window & mask))
            if (const auto pid = X11WindowProperty::processID(m_display, candidate))
                return qint32(*pid);
    return std::nullopt;
}

std::optional<TextSelection::Primary> AtspiTextSelection::primary(Timeout timeout)
{
    // A connection of its own: a frozen owner keeps it waiting, and no other reader with it.
    Display* display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display)
        return std::nullopt;
    X11ErrorGuard::registerDisplay(display);
    std::optional<Primary> primary;
    const Window owner = XGetSelectionOwner(display, XA_PRIMARY);
    if (owner != None) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::optional<QString> text = convertPrimary(display, "UTF8_STRING", deadline);
        if (!text)
            text = convertPrimary(display, "STRING", deadline);
        if (text)
            primary = Primary { *text, processOfWindow(owner) };
    }
    X11ErrorGuard::unregisterDisplay(display);
    XCloseDisplay(display);
    return primary;
}

bool AtspiTextSelection::activate(qint32 pid)
{
    return m_workspace && m_workspace->activate(pid);
}

std::optional<QPointF> AtspiTextSelection::pointer()
{
    std::lock_guard lock(m_displayMutex);
    if (!openDisplay())
        return std::nullopt;
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(
            m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return std::nullopt;
    return QPointF(rootX, rootY);
}

std::optional<qint32> AtspiTextSelection::processAt(QPointF point)
{
    std::lock_guard lock(m_displayMutex);
    if (!openDisplay())
        return std::nullopt;
    const Window root = DefaultRootWindow(m_display);
    const int x = int(point.x());
    const int y = int(point.y());
    // From the root down through the mapped windows that hold the point, topmost first, to the
    // first one a client named its process on: a window manager's frame carries no pid, the
    // client window inside it does.
    Window window = root;
    for (int depth = 0; depth < depthLimit; ++depth) {
        int childX = 0;
        int childY = 0;
        Window child = None;
        if (!XTranslateCoordinates(m_display, root, window, x, y, &childX, &childY, &child)
            || child == None)
            return std::nullopt;
        if (const auto pid = X11WindowProperty::processID(m_display, child))
            return qint32(*pid);
        window = child;
    }
    return std::nullopt;
}

std::optional<AtspiTextSelection::Element> AtspiTextSelection::applicationOf(
    qint32 pid, Timeout timeout)
{
    const auto applications = m_bus.children({ Atspi::registryService, Atspi::rootPath }, timeout);
    if (!applications)
        return std::nullopt;
    for (const Element& application : *applications)
        if (m_bus.processID(application, timeout) == pid)
            return application;
    return std::nullopt;
}

std::optional<AtspiTextSelection::Element> AtspiTextSelection::elementAt(
    QPointF point, Timeout timeout)
{
    const auto pid = processAt(point);
    if (!pid || *pid == qint32(QCoreApplication::applicationPid()))
        return std::nullopt;
    const auto application = applicationOf(*pid, timeout);
    if (!application)
        return std::nullopt;
    const auto windows = m_bus.children(*application, timeout);
    if (!windows)
        return std::nullopt;
    std::optional<Element> found;
    for (const Element& window : *windows) {
        const auto states = m_bus.states(window, timeout);
        const auto frame = m_bus.extents(window, timeout);
        if (states && Atspi::has(*states, Atspi::stateShowing) && frame && frame->contains(point)) {
            found = window;
            break;
        }
    }
    // Each hit test answers the child at the point; the deepest one is the element.
    for (int depth = 0; found && depth < depthLimit; ++depth) {
        const auto reply
            = m_bus.call(*found, componentInterface, QStringLiteral("GetAccessibleAtPoint"),
                { int(point.x()), int(point.y()), coordinatesOnScreen }, timeout);
        if (!reply || reply->isEmpty())
            break;
        const auto child = AtspiBus::readElement(reply->constFirst());
        if (!child || *child == *found)
            break;
        found = child;
    }
    return found;
}

std::optional<int> AtspiTextSelection::indexAt(
    const Element& element, QPointF point, Timeout timeout)
{
    const auto reply = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetOffsetAtPoint"),
        { int(point.x()), int(point.y()), coordinatesOnScreen }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const int offset = reply->constFirst().toInt();
    if (offset < 0)
        return std::nullopt;
    const auto whole = m_bus.text(element, timeout);
    if (!whole)
        return std::nullopt;
    return Atspi::toUtf16(*whole, offset, m_bus.isQt(element, timeout).value_or(false));
}

} // namespace lumavert
