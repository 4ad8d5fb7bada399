#include "platform/linux/AtspiTextSelection.h"

#include "platform/linux/AtspiAccessibility.h"

#include <QClipboard>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// After Qt's headers: Xlib's macros would break them.
#include "platform/linux/X11ErrorGuard.h"

#include <vector>

namespace lumavert {

namespace {

const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
// AT-SPI's screen coordinates.
constexpr uint coordinatesOnScreen = 0;
// AT-SPI's text granularity of a laid-out line.
constexpr uint granularityLine = 3;

bool answeredTrue(const std::optional<QList<QVariant>>& reply)
{
    return reply && !reply->isEmpty() && reply->constFirst().toBool();
}

std::optional<unsigned long> pidProperty(Display* display, Window window)
{
    const Atom atom = XInternAtom(display, "_NET_WM_PID", True);
    if (atom == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &actualType, &format,
            &count, &after, &data)
        != Success)
        return std::nullopt;
    std::optional<unsigned long> value;
    if (data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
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
    const auto reply
        = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetText"), { 0, -1 }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QString current = reply->constFirst().toString();
    if (range.location < 0 || range.length < 0 || range.location + range.length > current.size())
        return std::nullopt;
    return CodePoints { AtspiAccessibility::utf16ToCodePoints(current, range.location),
        AtspiAccessibility::utf16ToCodePoints(current, range.location + range.length) };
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
    const auto whole
        = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetText"), { 0, -1 }, timeout);
    if (!whole || whole->isEmpty())
        return std::nullopt;
    const QString current = whole->constFirst().toString();
    if (index < 0 || index > current.size())
        return std::nullopt;
    const int offset = AtspiAccessibility::utf16ToCodePoints(current, index);
    const auto reply = m_bus.call(element, Atspi::textInterface,
        QStringLiteral("GetStringAtOffset"), { offset, granularityLine }, timeout);
    if (!reply || reply->size() < 3)
        return std::nullopt;
    const int start = reply->at(1).toInt();
    const int end = reply->at(2).toInt();
    if (start < 0 || end < start)
        return std::nullopt;
    const int from = AtspiAccessibility::codePointsToUtf16(current, start);
    return Range { from, AtspiAccessibility::codePointsToUtf16(current, end) - from };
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
    if (const auto pid = pidProperty(m_display, window); pid && *pid > 0)
        return qint32(*pid);
    // Windows of one client share the bits above the server's resource mask, which Xlib keeps
    // in the display's fourth private field (Xlibint.h names it resource_mask).
    const unsigned long mask
        = ~static_cast<unsigned long>(reinterpret_cast<_XPrivDisplay>(m_display)->private4);
    std::vector<Window> windows;
    collectWindows(m_display, DefaultRootWindow(m_display), windows, 0);
    for (const Window candidate : windows)
        if ((candidate & mask) == (window & mask))
            if (const auto pid = pidProperty(m_display, candidate); pid && *pid > 0)
                return qint32(*pid);
    return std::nullopt;
}

std::optional<TextSelection::Primary> AtspiTextSelection::primary()
{
    auto* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
    if (!clipboard || !clipboard->supportsSelection())
        return std::nullopt;
    Primary primary;
    primary.text = clipboard->text(QClipboard::Selection);
    unsigned long owner = None;
    {
        std::lock_guard lock(m_displayMutex);
        if (openDisplay())
            owner = XGetSelectionOwner(m_display, XA_PRIMARY);
    }
    if (owner == None)
        return primary.text.isEmpty() ? std::nullopt : std::optional(primary);
    primary.ownerPID = processOfWindow(owner);
    return primary;
}

bool AtspiTextSelection::activate(qint32 pid)
{
    return m_workspace && m_workspace->activate(pid);
}

} // namespace lumavert
