#include "platform/linux/AtspiFocusEvents.h"

#include "platform/linux/AtspiBus.h"

#include <QDBusPendingCall>
#include <QStringList>

namespace lumavert {

namespace {

QString objectEvents()
{
    return QStringLiteral("org.a11y.atspi.Event.Object");
}

QString windowEvents()
{
    return QStringLiteral("org.a11y.atspi.Event.Window");
}

QStringList events()
{
    return { QStringLiteral("object:state-changed:focused"), QStringLiteral("window:activate") };
}

} // namespace

AtspiFocusEvents::AtspiFocusEvents(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    for (const QString& event : events())
        m_bus.asyncCall(Atspi::registryCall(
            QStringLiteral("RegisterEvent"), { event, QStringList(), QString() }));
    m_bus.connect(QString(), QString(), objectEvents(), QStringLiteral("StateChanged"), this,
        SLOT(stateChanged(QDBusMessage)));
    m_bus.connect(QString(), QString(), windowEvents(), QStringLiteral("Activate"), this,
        SLOT(activated(QDBusMessage)));
}

AtspiFocusEvents::~AtspiFocusEvents()
{
    m_bus.disconnect(QString(), QString(), objectEvents(), QStringLiteral("StateChanged"), this,
        SLOT(stateChanged(QDBusMessage)));
    m_bus.disconnect(QString(), QString(), windowEvents(), QStringLiteral("Activate"), this,
        SLOT(activated(QDBusMessage)));
    for (const QString& event : events())
        m_bus.asyncCall(Atspi::registryCall(QStringLiteral("DeregisterEvent"), { event }));
}

void AtspiFocusEvents::watch(qint32 pid)
{
    m_pid = pid;
}

std::optional<Accessibility::Element> AtspiFocusEvents::lastFocused(quint64* seen) const
{
    std::lock_guard lock(m_mutex);
    if (seen)
        *seen = m_seen;
    return m_lastFocused;
}

void AtspiFocusEvents::remember(const Accessibility::Element& element, quint64 seen)
{
    std::lock_guard lock(m_mutex);
    if (seen == m_seen)
        m_lastFocused = element;
}

void AtspiFocusEvents::stateChanged(const QDBusMessage& message)
{
    // (detail, detail1, detail2, value, properties): detail1 says whether the element now has
    // the state.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != u"focused")
        return;
    const Accessibility::Element element { message.service(), message.path() };
    const bool gained = arguments.at(1).toInt() == 1;
    {
        std::lock_guard lock(m_mutex);
        ++m_seen;
        if (gained)
            m_lastFocused = element;
        else if (m_lastFocused == element)
            m_lastFocused.reset();
    }
    if (gained)
        deliver(message.service());
}

void AtspiFocusEvents::activated(const QDBusMessage& message)
{
    deliver(message.service());
}

void AtspiFocusEvents::deliver(const QString& sender)
{
    if (m_pid == 0 || sender.isEmpty())
        return;
    if (processOf(sender) == m_pid)
        emit watchedChanged();
}

std::optional<qint32> AtspiFocusEvents::processOf(const QString& sender)
{
    if (const auto known = m_processes.constFind(sender); known != m_processes.constEnd())
        return *known;
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    message.setArguments({ sender });
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, 50);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const auto pid = qint32(reply.arguments().constFirst().toUInt());
    m_processes.insert(sender, pid);
    return pid;
}

} // namespace lumavert
