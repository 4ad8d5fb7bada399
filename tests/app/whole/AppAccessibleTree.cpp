#include "tests/app/whole/AppAccessibleTree.h"

#include "tests/support/DesktopSetUp.h"
#include "tests/support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
constexpr auto kCall = 3000ms;
// A press waits for the application's main thread, which a loaded machine can hold for seconds
// (a page being built, a menu opening).
constexpr auto kAction = 10000ms;
// How long a click waits for the element's window to take the pointer: as long as a press.
constexpr int kReach = 10000;
constexpr int kStateShowing = 25;
// Set for a shown item, unless (in Qt Quick) it is scrolled out of view.
constexpr int kStateVisible = 30;
// Deeper than any of our views; a cycle in a broken tree still ends.
constexpr int kMaxDepth = 80;
constexpr int kMaxNodes = 6000;

QDBusMessage registryCall(const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Atspi::registryService,
        QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
        method);
    message.setArguments(arguments);
    return message;
}

} // namespace

// The elements the process said gained the focus, in order.
class FocusAnnouncements final : public QObject
{
    Q_OBJECT

public:
    FocusAnnouncements(QDBusConnection bus, QString service)
        : m_bus(std::move(bus))
        , m_service(std::move(service))
    {
        // A toolkit announces only what some listener has registered for.
        m_bus.call(
            registryCall(QStringLiteral("RegisterEvent"), { kEvent, QStringList(), QString() }),
            QDBus::Block, 3000);
        m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
            QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
    }
    ~FocusAnnouncements() override
    {
        m_bus.disconnect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
            QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
        m_bus.call(registryCall(QStringLiteral("DeregisterEvent"), { kEvent }), QDBus::Block, 3000);
    }

    QList<Accessibility::Element> heard;

private slots:
    void stateChanged(const QDBusMessage& message)
    {
        // (detail, detail1, detail2, value, properties): the element gained the focus.
        const QList<QVariant> arguments = message.arguments();
        if (message.service() == m_service && arguments.size() >= 2
            && arguments.at(0).toString() == u"focused" && arguments.at(1).toInt() == 1)
            heard.append({ message.service(), message.path() });
    }

private:
    static inline const QString kEvent = QStringLiteral("object:state-changed:focused");
    QDBusConnection m_bus;
    QString m_service;
};

QString AccessibleNode::describe() const
{
    return QStringLiteral("%1 \"%2\" in \"%3\" (actions: %4)")
        .arg(role, name, window, actions.join(QStringLiteral(", ")));
}

AppAccessibleTree::AppAccessibleTree(qint64 pid)
    : m_pid(pid)
    , m_bus(QStringLiteral("lumavert-test-tree"), AtspiBus::addressFromSession())
{
}

AppAccessibleTree::~AppAccessibleTree() = default;

bool AppAccessibleTree::waitForApplication(int timeoutMs)
{
    return spinUntil(
        [&] {
            const auto applications
                = m_bus.children({ Atspi::registryService, Atspi::rootPath }, kCall);
            if (!applications)
                return false;
            for (const auto& application : *applications)
                if (m_bus.processID(application, kCall) == m_pid) {
                    m_application = application;
                    return true;
                }
            return false;
        },
        timeoutMs);
}

QList<Accessibility::Element> AppAccessibleTree::showingWindows()
{
    QList<Accessibility::Element> windows;
    if (!m_application)
        return windows;
    const auto children = m_bus.children(*m_application, kCall);
    if (!children)
        return windows;
    for (const auto& window : *children) {
        const auto states = m_bus.states(window, kCall);
        if (states && Atspi::has(*states, kStateShowing))
            windows.append(window);
    }
    return windows;
}

QStringList AppAccessibleTree::windows()
{
    QStringList titles;
    for (const auto& window : showingWindows()) {
        // The bar never takes the focus, so a screen reader's walk of the windows passes it by.
        const QString name = read(window, {}).name;
        if (name != QStringLiteral("Lumavert bar"))
            titles.append(name);
    }
    return titles;
}

bool AppAccessibleTree::waitForWindow(const QString& title, int timeoutMs)
{
    return spinUntil([&] { return windows().contains(title); }, timeoutMs);
}

AccessibleNode AppAccessibleTree::read(const Accessibility::Element& element, const QString& window)
{
    AccessibleNode node;
    node.element = element;
    node.window = window;
    if (const auto role
        = m_bus.call(element, Atspi::accessibleInterface, QStringLiteral("GetRoleName"), {}, kCall);
        role && !role->isEmpty())
        node.role = role->constFirst().toString();
    if (const auto name
        = m_bus.property(element, Atspi::accessibleInterface, QStringLiteral("Name"), kCall))
        node.name = name->toString();
    node.states = m_bus.states(element, kCall).value_or(0);
    if (const auto count
        = m_bus.property(element, actionInterface, QStringLiteral("NActions"), kCall)) {
        for (int i = 0; i < count->toInt(); ++i) {
            const auto action
                = m_bus.call(element, actionInterface, QStringLiteral("GetName"), { i }, kCall);
            if (action && !action->isEmpty())
                node.actions.append(action->constFirst().toString());
        }
    }
    return node;
}

void AppAccessibleTree::collect(const Accessibility::Element& element, const QString& window,
    int depth, QList<AccessibleNode>& into)
{
    if (depth > kMaxDepth || into.size() > kMaxNodes)
        return;
    const auto children = m_bus.children(element, kCall);
    if (!children)
        return;
    for (const auto& child : *children) {
        AccessibleNode node = read(child, window);
        // Qt Quick calls an item scrolled out of view neither visible nor showing; unlike a
        // hidden one, it keeps its place on screen.
        if (!node.has(kStateVisible) && !isScrolledAway(child))
            continue;
        into.append(node);
        collect(child, window, depth + 1, into);
    }
}

bool AppAccessibleTree::isScrolledAway(const Accessibility::Element& element)
{
    const auto box = m_bus.extents(element, kCall);
    return box && !box->isEmpty();
}

QList<AccessibleNode> AppAccessibleTree::walk(const QString& window)
{
    QList<AccessibleNode> nodes;
    for (const auto& element : showingWindows()) {
        const AccessibleNode top = read(element, {});
        if (!window.isEmpty() && top.name != window)
            continue;
        collect(element, top.name, 0, nodes);
    }
    return nodes;
}

std::optional<AccessibleNode> AppAccessibleTree::find(
    const QString& role, const QString& name, const QString& window)
{
    for (const AccessibleNode& node : walk(window))
        if (node.role == role && node.name == name)
            return node;
    return std::nullopt;
}

std::optional<AccessibleNode> AppAccessibleTree::waitForShown(const QString& name, int timeoutMs)
{
    std::optional<AccessibleNode> found;
    spinUntil(
        [&] {
            for (const AccessibleNode& each : walk())
                if (each.name == name && each.has(stateShowing))
                    found = each;
            return found.has_value();
        },
        timeoutMs);
    return found;
}

bool AppAccessibleTree::act(const AccessibleNode& node, const QString& action)
{
    const auto index = node.actions.indexOf(action);
    if (index < 0)
        return false;
    const auto reply = m_bus.call(
        node.element, actionInterface, QStringLiteral("DoAction"), { int(index) }, kAction);
    return reply && !reply->isEmpty() && reply->constFirst().toBool();
}

bool AppAccessibleTree::takesFocus(const AccessibleNode& node)
{
    if (!act(node, QStringLiteral("SetFocus")))
        return false;
    const auto states = m_bus.states(node.element, kCall);
    return states && Atspi::has(*states, Atspi::stateFocused);
}

QString AppAccessibleTree::description(const AccessibleNode& node)
{
    const auto value = m_bus.property(
        node.element, Atspi::accessibleInterface, QStringLiteral("Description"), kCall);
    return value ? value->toString() : QString();
}

std::optional<QString> AppAccessibleTree::text(const AccessibleNode& node)
{
    const auto reply = m_bus.call(node.element, QStringLiteral("org.a11y.atspi.Text"),
        QStringLiteral("GetText"), { 0, -1 }, kCall);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().toString();
}

std::optional<QRectF> AppAccessibleTree::extents(const AccessibleNode& node)
{
    return m_bus.extents(node.element, kCall);
}

bool AppAccessibleTree::click(const AccessibleNode& node)
{
    // Read again while it waits: a window that is opening may still move what it holds.
    std::optional<QPoint> centre;
    const auto placed = [&]() -> std::optional<QPoint> {
        const auto box = extents(node);
        if (!box || box->isEmpty())
            return std::nullopt;
        centre = box->center().toPoint();
        return centre;
    };
    if (!placed())
        return false;
    return clickOnceTaken(*centre, m_pid, placed);
}

namespace {

// The pointer as the X server sees it: which window a click would reach.
class PointerProbe
{
public:
    PointerProbe()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~PointerProbe()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    PointerProbe(const PointerProbe&) = delete;
    PointerProbe& operator=(const PointerProbe&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Moves the pointer onto `point`, by way of the pixel beside it so that the server looks
    // again at what is under it, and says whether a window of `pid` takes a click there.
    bool takenBy(QPoint point, qint64 pid)
    {
        XTestFakeMotionEvent(m_display, -1, point.x() + 1, point.y(), CurrentTime);
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
        XSync(m_display, False);
        const ::Window root = DefaultRootWindow(m_display);
        // The deepest window under the pointer, input shapes counted, as a press picks it.
        ::Window under = root;
        for (int depth = 0; depth < 32; ++depth) {
            ::Window rootReturn = None;
            ::Window child = None;
            int rootX = 0;
            int rootY = 0;
            int x = 0;
            int y = 0;
            unsigned int mask = 0;
            if (!XQueryPointer(m_display, under, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)
                || child == None)
                break;
            under = child;
        }
        for (::Window window = under; window != None && window != root;) {
            if (pidOf(window) == pid)
                return true;
            ::Window rootReturn = None;
            ::Window parent = None;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, window, &rootReturn, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            window = parent;
        }
        return false;
    }

private:
    qint64 pidOf(::Window window)
    {
        const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type,
                &format, &count, &after, &data)
                != Success
            || !data)
            return -1;
        const qint64 pid
            = format == 32 && count == 1 ? qint64(*reinterpret_cast<unsigned long*>(data)) : -1;
        XFree(data);
        return pid;
    }

    Display* m_display;
};

} // namespace

bool AppAccessibleTree::clickOnceTaken(
    QPoint point, qint64 pid, const std::function<std::optional<QPoint>()>& moved)
{
    // A person clicks what is on screen. A window still opening (a panel's card growing, its
    // shape short of the element yet) lets a click through to the window below it.
    PointerProbe probe;
    if (probe.isOpen()) {
        const bool taken = spinUntil(
            [&] {
                if (moved)
                    point = moved().value_or(point);
                return probe.takenBy(point, pid);
            },
            kReach);
        if (!taken)
            return false;
        // The pointer is there already.
        return runProgram(
            QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") });
    }
    return runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
            QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1") });
}

std::optional<AccessibleNode> AppAccessibleTree::parent(const AccessibleNode& node)
{
    const auto parent
        = m_bus.property(node.element, Atspi::accessibleInterface, QStringLiteral("Parent"), kCall);
    const auto up = parent ? AtspiBus::readElement(*parent) : std::nullopt;
    if (!up)
        return std::nullopt;
    return read(*up, node.window);
}

QList<AccessibleNode> AppAccessibleTree::children(const AccessibleNode& node)
{
    QList<AccessibleNode> nodes;
    for (const auto& child :
        m_bus.children(node.element, kCall).value_or(QList<Accessibility::Element>()))
        nodes.append(read(child, node.window));
    return nodes;
}

void AppAccessibleTree::listenForFocus()
{
    if (m_application)
        m_announcements
            = std::make_unique<FocusAnnouncements>(m_bus.connection(), m_application->service);
}

std::optional<AccessibleNode> AppAccessibleTree::announcedFocus(const QString& role, int timeoutMs)
{
    std::optional<AccessibleNode> found;
    if (!m_announcements)
        return found;
    spinUntil(
        [&] {
            for (auto each = m_announcements->heard.crbegin();
                 each != m_announcements->heard.crend(); ++each)
                if (AccessibleNode node = read(*each, {}); node.role == role) {
                    found = node;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

QString AppAccessibleTree::ancestry(const AccessibleNode& node, int depth)
{
    QStringList chain;
    Accessibility::Element element = node.element;
    for (int level = 0; level < depth && element.isValid(); ++level) {
        const AccessibleNode each = read(element, {});
        chain << each.role + QStringLiteral(" \"") + each.name + QLatin1Char('"');
        const auto parent
            = m_bus.property(element, Atspi::accessibleInterface, QStringLiteral("Parent"), kCall);
        const auto up = parent ? AtspiBus::readElement(*parent) : std::nullopt;
        if (!up)
            break;
        element = *up;
    }
    return chain.join(QStringLiteral(" < "));
}

std::optional<AccessibleNode> AppAccessibleTree::focused()
{
    if (!m_application)
        return std::nullopt;
    const auto element
        = m_bus.focusedElement(*m_application, kCall, AtspiBus::WindowItself::skipped);
    if (!element)
        return std::nullopt;
    // A focus scope holds the focus with the item inside it that has it, however deep, and
    // between them may sit elements that hold none: the deepest is the one a screen reader names.
    Accessibility::Element inner = *element;
    QList<Accessibility::Element> queue { *element };
    for (int visited = 0; !queue.isEmpty() && visited < kMaxNodes; ++visited) {
        const Accessibility::Element each = queue.takeFirst();
        const auto children = m_bus.children(each, kCall);
        if (!children)
            continue;
        for (const auto& child : *children) {
            const auto bits = m_bus.states(child, kCall);
            if (!bits || !Atspi::has(*bits, kStateVisible))
                continue;
            if (Atspi::has(*bits, Atspi::stateFocused))
                inner = child;
            queue.append(child);
        }
    }
    return read(inner, {});
}

QList<AccessibleNode> AppAccessibleTree::tabCycle(int limit)
{
    QList<AccessibleNode> cycle;
    std::optional<Accessibility::Element> last;
    if (const auto now = focused())
        last = now->element;
    const std::optional<Accessibility::Element> start = last;
    int stuck = 0;
    for (int press = 0; press < limit && stuck < 2; ++press) {
        if (!runProgram(
                QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Tab") }))
            break;
        // The focus moves once the application has handled the key; on an item no screen reader
        // sees, it shows nowhere.
        std::optional<AccessibleNode> now;
        spinUntil(
            [&] {
                now = focused();
                return now && (!last || now->element != *last);
            },
            5000);
        if (!now)
            continue;
        if (last && now->element == *last) {
            ++stuck;
            continue;
        }
        stuck = 0;
        if ((start && now->element == *start)
            || std::any_of(cycle.begin(), cycle.end(),
                [&](const AccessibleNode& seen) { return seen.element == now->element; }))
            break;
        cycle.append(*now);
        last = now->element;
    }
    return cycle;
}

} // namespace lumavert::test

#include "AppAccessibleTree.moc"
