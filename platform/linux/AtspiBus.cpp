#include "platform/linux/AtspiBus.h"

#include <QAtomicInt>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace lumavert {
namespace {

QString nextName(const QString& prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(prefix).arg(counter.fetchAndAddRelaxed(1));
}

QDBusConnection connect(const QString& name, const QString& address)
{
    if (address.isEmpty())
        return QDBusConnection(name);
    return QDBusConnection::connectToBus(address, name);
}

// The focus search in a window looks at no more elements than this.
constexpr int focusSearchLimit = 1500;

} // namespace

namespace Atspi {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

} // namespace Atspi

QString AtspiBus::addressFromSession()
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

AtspiBus::AtspiBus(const QString& namePrefix, const QString& address)
    : m_name(nextName(namePrefix))
    , m_connection(connect(m_name, address))
{
}

AtspiBus::~AtspiBus()
{
    QDBusConnection::disconnectFromBus(m_name);
}

std::optional<QList<QVariant>> AtspiBus::call(const Element& element, const QString& interface,
    const QString& method, const QList<QVariant>& arguments, Timeout timeout)
{
    if (!element.isValid() || !m_connection.isConnected())
        return std::nullopt;
    QDBusMessage message
        = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    ++m_waits;
    const QDBusMessage reply = m_connection.call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::vector<std::optional<QList<QVariant>>> AtspiBus::callTogether(
    const std::vector<Call>& calls, Timeout timeout)
{
    std::vector<std::optional<QList<QVariant>>> replies(calls.size());
    if (!m_connection.isConnected())
        return replies;
    std::vector<std::optional<QDBusPendingCall>> pending(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (!call.element.isValid())
            continue;
        QDBusMessage message = QDBusMessage::createMethodCall(
            call.element.service, call.element.path, call.interface, call.method);
        message.setArguments(call.arguments);
        pending[i] = m_connection.asyncCall(message, int(timeout.count()));
    }
    ++m_waits;
    // Sent together, so the waits end by one time-out in all.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (!pending[i])
            continue;
        pending[i]->waitForFinished();
        const QDBusMessage reply = pending[i]->reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            replies[i] = reply.arguments();
    }
    return replies;
}

std::optional<QVariant> AtspiBus::property(
    const Element& element, const QString& interface, const QString& name, Timeout timeout)
{
    const auto reply = call(
        element, Atspi::propertiesInterface, QStringLiteral("Get"), { interface, name }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().value<QDBusVariant>().variant();
}

std::optional<QList<Accessibility::Element>> AtspiBus::children(
    const Element& element, Timeout timeout)
{
    const auto reply
        = call(element, Atspi::accessibleInterface, QStringLiteral("GetChildren"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return readElements(reply->constFirst());
}

std::optional<QRectF> AtspiBus::extents(const Element& element, Timeout timeout)
{
    constexpr quint32 screenCoordinates = 0;
    const auto reply = call(element, QStringLiteral("org.a11y.atspi.Component"),
        QStringLiteral("GetExtents"), { screenCoordinates }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const auto argument = reply->constFirst().value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRectF(x, y, width, height);
}

std::optional<quint64> AtspiBus::states(const Element& element, Timeout timeout)
{
    const auto reply
        = call(element, Atspi::accessibleInterface, QStringLiteral("GetState"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return readStates(reply->constFirst());
}

quint64 AtspiBus::readStates(const QVariant& value)
{
    const auto words = qdbus_cast<QList<uint>>(value);
    quint64 bits = 0;
    for (int i = 0; i < words.size() && i < 2; ++i)
        bits |= quint64(words[i]) << (32 * i);
    return bits;
}

std::optional<Accessibility::Element> AtspiBus::focusedWindow(
    const Element& application, Timeout timeout)
{
    const auto windows = children(application, timeout);
    if (!windows)
        return std::nullopt;
    std::optional<Element> showing;
    for (const Element& window : *windows) {
        const auto bits = states(window, timeout);
        if (!bits)
            continue;
        if (Atspi::has(*bits, Atspi::stateActive))
            return window;
        if (!showing && Atspi::has(*bits, Atspi::stateShowing))
            showing = window;
    }
    return showing;
}

std::optional<Accessibility::Element> AtspiBus::focusedElement(
    const Element& application, Timeout timeout, WindowItself windowItself)
{
    const auto window = focusedWindow(application, timeout);
    if (!window)
        return std::nullopt;
    for (const bool visibleCounts : { false, true }) {
        QList<Element> queue { *window };
        for (int visited = 0; !queue.isEmpty() && visited < focusSearchLimit; ++visited) {
            const Element element = queue.takeFirst();
            const auto bits = states(element, timeout);
            if (!bits || !Atspi::mayHoldFocus(*bits, visibleCounts))
                continue;
            if (Atspi::has(*bits, Atspi::stateFocused)
                && (windowItself == WindowItself::counts || element != *window))
                return element;
            if (const auto kids = children(element, timeout))
                queue.append(*kids);
        }
    }
    return std::nullopt;
}

std::optional<qint32> AtspiBus::processID(const Element& element, Timeout timeout)
{
    if (!element.isValid() || !m_connection.isConnected())
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    message.setArguments({ element.service });
    ++m_waits;
    const QDBusMessage reply = m_connection.call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return qint32(reply.arguments().constFirst().toUInt());
}

std::optional<Accessibility::Element> AtspiBus::readElement(const QVariant& value)
{
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    if (service.isEmpty() || path.path() == QLatin1String("/org/a11y/atspi/null"))
        return std::nullopt;
    return Element { service, path.path() };
}

QList<Accessibility::Element> AtspiBus::readElements(const QVariant& value)
{
    return readElements(value.value<QDBusArgument>());
}

QList<Accessibility::Element> AtspiBus::readElements(const QDBusArgument& argument)
{
    QList<Element> elements;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        elements.append({ service, path.path() });
    }
    argument.endArray();
    return elements;
}

} // namespace lumavert
