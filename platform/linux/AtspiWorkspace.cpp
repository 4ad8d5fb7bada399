#include "platform/linux/AtspiWorkspace.h"

#include "platform/linux/ProcessNaming.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QFile>
#include <QMetaMethod>
#include <QObject>

#include <chrono>

namespace lumavert {

using namespace Atspi;
using namespace std::chrono_literals;

namespace {

// One application that does not answer (stopped, busy) costs the whole look at most this.
constexpr auto lookTimeout = 400ms;

QDBusPendingCall send(QDBusConnection& bus, const Accessibility::Element& element,
    const QString& interface, const QString& method, const QList<QVariant>& arguments = {})
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    return bus.asyncCall(message, int(std::chrono::milliseconds(lookTimeout).count()));
}

// Waits for a pending reply until the shared deadline; nothing on error or time-out.
std::optional<QList<QVariant>> await(QDBusPendingCall& call, const QDeadlineTimer& deadline)
{
    while (!call.isFinished()) {
        if (deadline.hasExpired())
            return std::nullopt;
        call.waitForFinished();
    }
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments();
}

std::optional<quint64> stateBits(const std::optional<QList<QVariant>>& reply)
{
    if (!reply)
        return std::nullopt;
    const auto words = qdbus_cast<QList<uint>>(reply->constFirst());
    quint64 bits = 0;
    for (int i = 0; i < words.size() && i < 2; ++i)
        bits |= quint64(words[i]) << (32 * i);
    return bits;
}

} // namespace

// The bus's window activations, heard on the main thread.
class AtspiActivationEvents final : public QObject
{
    Q_OBJECT

public:
    AtspiActivationEvents(AtspiWorkspace& workspace, QDBusConnection bus)
        : m_workspace(workspace)
        , m_bus(std::move(bus))
    {
        // Applications send these only while a listener is registered for them. GTK 4 tells
        // only the state change, Qt only the window events.
        for (const QString& event : events())
            m_bus.asyncCall(
                registryCall(QStringLiteral("RegisterEvent"), { event, QStringList(), QString() }));
        m_bus.connect(QString(), QString(), objectEvents(), QStringLiteral("StateChanged"), this,
            SLOT(stateChanged(QDBusMessage)));
        for (const char* member : { "Activate", "Deactivate" })
            m_bus.connect(QString(), QString(), windowEvents(), QLatin1String(member), this,
                SLOT(windowEvent(QDBusMessage)));
    }
    ~AtspiActivationEvents() override
    {
        m_bus.disconnect(QString(), QString(), objectEvents(), QStringLiteral("StateChanged"), this,
            SLOT(stateChanged(QDBusMessage)));
        for (const char* member : { "Activate", "Deactivate" })
            m_bus.disconnect(QString(), QString(), windowEvents(), QLatin1String(member), this,
                SLOT(windowEvent(QDBusMessage)));
        for (const QString& event : events())
            m_bus.asyncCall(registryCall(QStringLiteral("DeregisterEvent"), { event }));
    }

private slots:
    void stateChanged(const QDBusMessage& message)
    {
        // (detail, detail1, detail2, value, properties).
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 2 && arguments.at(0).toString() == u"active")
            m_workspace.activationChanged(
                { message.service(), message.path() }, arguments.at(1).toInt() == 1);
    }
    void windowEvent(const QDBusMessage& message)
    {
        m_workspace.activationChanged(
            { message.service(), message.path() }, message.member() == u"Activate");
    }

private:
    static QString objectEvents() { return QStringLiteral("org.a11y.atspi.Event.Object"); }
    static QString windowEvents() { return QStringLiteral("org.a11y.atspi.Event.Window"); }
    static QStringList events()
    {
        return { QStringLiteral("object:state-changed:active"), QStringLiteral("window:activate"),
            QStringLiteral("window:deactivate") };
    }
    AtspiWorkspace& m_workspace;
    QDBusConnection m_bus;
};

AtspiWorkspace::AtspiWorkspace(
    std::shared_ptr<Workspace> x11, const QString& busAddress, std::optional<qint32> ownPid)
    : m_x11(std::move(x11))
    , m_bus(QStringLiteral("lumavert-workspace"),
          busAddress.isEmpty() ? AtspiBus::addressFromSession() : busAddress)
    , m_ownPid(ownPid.value_or(qint32(QCoreApplication::applicationPid())))
{
    if (m_bus.isConnected())
        m_events = std::make_unique<AtspiActivationEvents>(*this, m_bus.connection());
}

AtspiWorkspace::~AtspiWorkspace()
{
    // The listener goes before the connection it listens on.
    m_events.reset();
}

void AtspiWorkspace::activationChanged(const Element& frame, bool active)
{
    {
        std::lock_guard lock(m_mutex);
        if (active)
            m_lastActivated = frame;
        else if (m_lastActivated == frame)
            m_lastActivated.reset();
    }
    emit frontmostChanged();
}

void AtspiWorkspace::connectNotify(const QMetaMethod& signal)
{
    if (!m_x11 || m_followsX11 || signal != QMetaMethod::fromSignal(&Workspace::frontmostChanged))
        return;
    m_followsX11 = true;
    connect(m_x11.get(), &Workspace::frontmostChanged, this, &Workspace::frontmostChanged);
}

std::optional<qint32> AtspiWorkspace::processOf(const QString& service)
{
    {
        std::lock_guard lock(m_mutex);
        // Unique names are never reused, so the answer is kept.
        if (const auto known = m_processes.constFind(service); known != m_processes.constEnd())
            return *known;
    }
    const auto pid = m_bus.processID({ service, rootPath }, lookTimeout);
    if (!pid || *pid <= 0)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    m_processes.insert(service, *pid);
    return pid;
}

std::optional<AtspiWorkspace::ActiveFrame> AtspiWorkspace::describe(const Element& frame)
{
    const auto pid = processOf(frame.service);
    if (!pid)
        return std::nullopt;
    if (*pid == m_ownPid)
        return ActiveFrame { frame, *pid, QString() };
    const auto name = m_bus.property(
        { frame.service, rootPath }, accessibleInterface, QStringLiteral("Name"), lookTimeout);
    return ActiveFrame { frame, *pid, name ? name->toString() : QString() };
}

std::optional<AtspiWorkspace::ActiveFrame> AtspiWorkspace::activeFrame()
{
    if (!m_bus.isConnected())
        return std::nullopt;
    std::optional<Element> last;
    {
        std::lock_guard lock(m_mutex);
        last = m_lastActivated;
    }
    // The frame last heard of, while it still says so: one call instead of a look at all. One
    // of this process's own is active until its deactivation is heard.
    if (last) {
        if (processOf(last->service) == m_ownPid)
            return describe(*last);
        const auto bits = m_bus.states(*last, lookTimeout);
        if (bits && has(*bits, stateActive))
            return describe(*last);
    }
    const auto applications = m_bus.children({ registryService, rootPath }, lookTimeout);
    if (!applications)
        return std::nullopt;
    // Every application is asked at once, so that one that does not answer costs one wait.
    const QDeadlineTimer deadline(lookTimeout);
    std::vector<QDBusPendingCall> frameLists;
    for (const Element& application : *applications)
        if (processOf(application.service) != m_ownPid)
            frameLists.push_back(send(m_bus.connection(), application, accessibleInterface,
                QStringLiteral("GetChildren")));
    std::vector<Element> frames;
    std::vector<QDBusPendingCall> frameStates;
    for (QDBusPendingCall& call : frameLists) {
        if (const auto reply = await(call, deadline)) {
            for (const Element& frame : AtspiBus::readElements(reply->constFirst())) {
                frames.push_back(frame);
                frameStates.push_back(send(
                    m_bus.connection(), frame, accessibleInterface, QStringLiteral("GetState")));
            }
        }
    }
    const QDeadlineTimer statesDeadline(lookTimeout);
    std::optional<Element> found;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto bits = stateBits(await(frameStates[i], statesDeadline));
        // A frame that kept its active state past its application's end of focus is rare; the
        // newest application's is the likelier one.
        if (bits && has(*bits, stateActive))
            found = frames[i];
    }
    if (!found)
        return std::nullopt;
    return describe(*found);
}

Workspace::RunningApplication AtspiWorkspace::applicationOf(const ActiveFrame& frame)
{
    QStringList names;
    if (!frame.applicationName.isEmpty())
        names << frame.applicationName;
    const ProcessNaming::Naming naming = ProcessNaming::ofProcess(frame.pid, names);
    return { frame.pid, naming.id, naming.name };
}

std::optional<Workspace::RunningApplication> AtspiWorkspace::frontmostApplication()
{
    if (m_x11)
        if (auto application = m_x11->frontmostApplication())
            return application;
    const auto frame = activeFrame();
    if (!frame)
        return std::nullopt;
    return applicationOf(*frame);
}

std::optional<quint64> AtspiWorkspace::frontmostWindow()
{
    return m_x11 ? m_x11->frontmostWindow() : std::nullopt;
}

bool AtspiWorkspace::frontmostWindowUnplaced()
{
    if (m_x11 && m_x11->frontmostApplication())
        return false;
    return activeFrame().has_value();
}

std::optional<Workspace::RunningApplication> AtspiWorkspace::runningApplication(qint32 pid)
{
    if (auto front = frontmostApplication(); front && front->processIdentifier == pid)
        return front;
    if (m_x11) {
        // Only a process with an X11 window is named by its window.
        const auto windows = m_x11->clientWindows();
        if (windows && std::any_of(windows->begin(), windows->end(), [pid](const auto& window) {
                return window.processIdentifier == pid;
            }))
            return m_x11->runningApplication(pid);
    }
    if (pid <= 0 || processName(pid).isEmpty())
        return std::nullopt;
    const ProcessNaming::Naming naming = ProcessNaming::ofProcess(pid);
    return RunningApplication { pid, naming.id, naming.name };
}

QByteArray AtspiWorkspace::processName(qint32 pid)
{
    if (m_x11)
        return m_x11->processName(pid);
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

std::vector<Workspace::WindowInfo> AtspiWorkspace::onScreenWindows()
{
    return m_x11 ? m_x11->onScreenWindows() : std::vector<WindowInfo> {};
}

std::optional<std::vector<Workspace::ClientWindow>> AtspiWorkspace::clientWindows()
{
    return m_x11 ? m_x11->clientWindows() : std::nullopt;
}

std::vector<Workspace::ClientWindow> AtspiWorkspace::unmanagedWindows()
{
    return m_x11 ? m_x11->unmanagedWindows() : std::vector<ClientWindow> {};
}

std::optional<QString> AtspiWorkspace::windowTitle(const QString& bundleIdentifier)
{
    if (m_x11)
        if (auto title = m_x11->windowTitle(bundleIdentifier))
            return title;
    if (bundleIdentifier.isEmpty() || (m_x11 && m_x11->frontmostApplication()))
        return std::nullopt;
    const auto frame = activeFrame();
    if (!frame)
        return std::nullopt;
    const QString id = applicationOf(*frame).bundleIdentifier;
    // As the X server's: "firefox" also finds "firefox-esr".
    const bool belongs = id.compare(bundleIdentifier, Qt::CaseInsensitive) == 0
        || (id.startsWith(bundleIdentifier, Qt::CaseInsensitive)
            && QStringLiteral("-.").contains(id.at(bundleIdentifier.size())));
    if (!belongs || frame->pid == m_ownPid)
        return std::nullopt;
    const auto name
        = m_bus.property(frame->frame, accessibleInterface, QStringLiteral("Name"), lookTimeout);
    if (!name || name->toString().isEmpty())
        return std::nullopt;
    return name->toString();
}

bool AtspiWorkspace::activate(qint32 pid)
{
    return m_x11 && m_x11->activate(pid);
}

} // namespace lumavert

#include "AtspiWorkspace.moc"
