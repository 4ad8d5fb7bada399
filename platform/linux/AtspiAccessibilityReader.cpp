#include "platform/linux/AtspiAccessibilityReader.h"

#include <QAtomicInt>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

namespace lumavert {
namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString documentInterface = QStringLiteral("org.a11y.atspi.Document");
const QString hyperlinkInterface = QStringLiteral("org.a11y.atspi.Hyperlink");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
const QString passwordRole = QStringLiteral("password text");

constexpr int stateActive = 1;
constexpr int stateFocused = 12;
constexpr int stateShowing = 25;
constexpr quint32 screenCoordinates = 0;
// The focus search in a window looks at no more elements than this.
constexpr int focusSearchLimit = 1500;

bool has(quint64 states, int state)
{
    return (states >> state) & 1u;
}

QString busAddressFromSession()
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("lumavert-atspi-reader-%1").arg(counter.fetchAndAddRelaxed(1));
}

std::optional<AccessibilityReader::Element> readElement(const QVariant& value)
{
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    if (service.isEmpty() || path.path() == nullPath)
        return std::nullopt;
    return AccessibilityReader::Element { service, path.path() };
}

QList<AccessibilityReader::Element> readElements(const QVariant& value)
{
    QList<AccessibilityReader::Element> elements;
    const auto argument = value.value<QDBusArgument>();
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

std::optional<QString> nonEmpty(const std::optional<QVariant>& value)
{
    if (!value)
        return std::nullopt;
    const QString text = value->toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Follows one element's TextChanged signal on the AT-SPI connection.
class AtspiAccessibilityReader::Watch final : public QObject, public TextWatch
{
    Q_OBJECT

public:
    Watch(QDBusConnection bus, Element element, std::function<void()> changed)
        : m_bus(std::move(bus))
        , m_element(std::move(element))
        , m_changed(std::move(changed))
    {
    }
    ~Watch() override
    {
        if (m_connected)
            m_bus.disconnect(m_element.service, m_element.path, eventInterface(),
                QStringLiteral("TextChanged"), this, SLOT(onChanged()));
    }
    bool connect()
    {
        m_connected = m_bus.connect(m_element.service, m_element.path, eventInterface(),
            QStringLiteral("TextChanged"), this, SLOT(onChanged()));
        return m_connected;
    }

private slots:
    void onChanged()
    {
        if (m_changed)
            m_changed();
    }

private:
    static QString eventInterface() { return QStringLiteral("org.a11y.atspi.Event.Object"); }

    QDBusConnection m_bus;
    Element m_element;
    std::function<void()> m_changed;
    bool m_connected = false;
};

AtspiAccessibilityReader::AtspiAccessibilityReader()
    : AtspiAccessibilityReader(busAddressFromSession())
{
}

AtspiAccessibilityReader::AtspiAccessibilityReader(const QString& busAddress)
    : m_connectionName(nextConnectionName())
    , m_bus(busAddress.isEmpty() ? QDBusConnection(m_connectionName)
                                 : QDBusConnection::connectToBus(busAddress, m_connectionName))
{
}

AtspiAccessibilityReader::~AtspiAccessibilityReader()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

std::optional<QList<QVariant>> AtspiAccessibilityReader::call(const Element& element,
    const QString& interface, const QString& method, const QList<QVariant>& arguments,
    Timeout timeout)
{
    if (!element.isValid() || !m_bus.isConnected())
        return std::nullopt;
    QDBusMessage message
        = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::optional<QVariant> AtspiAccessibilityReader::property(
    const Element& element, const QString& interface, const QString& name, Timeout timeout)
{
    const auto reply
        = call(element, propertiesInterface, QStringLiteral("Get"), { interface, name }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().value<QDBusVariant>().variant();
}

std::optional<quint64> AtspiAccessibilityReader::states(const Element& element, Timeout timeout)
{
    const auto reply = call(element, accessibleInterface, QStringLiteral("GetState"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const auto words = qdbus_cast<QList<uint>>(reply->constFirst());
    quint64 bits = 0;
    for (int i = 0; i < words.size() && i < 2; ++i)
        bits |= quint64(words[i]) << (32 * i);
    return bits;
}

std::optional<qint32> AtspiAccessibilityReader::processOf(const QString& service, Timeout timeout)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto known = m_processOfService.find(service); known != m_processOfService.end())
            return known->second;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    message.setArguments({ service });
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const auto pid = qint32(reply.arguments().constFirst().toUInt());
    std::lock_guard lock(m_mutex);
    m_processOfService[service] = pid;
    return pid;
}

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::application(
    qint32 pid, Timeout timeout)
{
    const auto applications = children({ registryService, rootPath }, timeout);
    if (!applications)
        return std::nullopt;
    for (const Element& application : *applications) {
        if (processOf(application.service, timeout) == pid)
            return application;
    }
    return std::nullopt;
}

std::optional<QList<AccessibilityReader::Element>> AtspiAccessibilityReader::windows(
    const Element& application, Timeout timeout)
{
    return children(application, timeout);
}

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::focusedWindow(
    const Element& application, Timeout timeout)
{
    const auto all = children(application, timeout);
    if (!all)
        return std::nullopt;
    std::optional<Element> showing;
    for (const Element& window : *all) {
        const auto bits = states(window, timeout);
        if (!bits)
            continue;
        if (has(*bits, stateActive))
            return window;
        if (!showing && has(*bits, stateShowing))
            showing = window;
    }
    return showing;
}

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::focusedElement(
    const Element& application, Timeout timeout)
{
    // AT-SPI keeps no focused element per application: look for the focused state in the
    // focused window, breadth first, within a bound.
    const auto window = focusedWindow(application, timeout);
    if (!window)
        return std::nullopt;
    QList<Element> queue { *window };
    for (int visited = 0; !queue.isEmpty() && visited < focusSearchLimit; ++visited) {
        const Element element = queue.takeFirst();
        const auto bits = states(element, timeout);
        if (!bits || !has(*bits, stateShowing))
            continue;
        if (has(*bits, stateFocused) && element != *window)
            return element;
        if (const auto kids = children(element, timeout))
            queue.append(*kids);
    }
    return std::nullopt;
}

std::optional<QString> AtspiAccessibilityReader::roleName(const Element& element, Timeout timeout)
{
    const auto reply
        = call(element, accessibleInterface, QStringLiteral("GetRoleName"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().toString();
}

std::optional<QString> AtspiAccessibilityReader::name(const Element& element, Timeout timeout)
{
    return nonEmpty(property(element, accessibleInterface, QStringLiteral("Name"), timeout));
}

std::optional<QString> AtspiAccessibilityReader::description(
    const Element& element, Timeout timeout)
{
    return nonEmpty(property(element, accessibleInterface, QStringLiteral("Description"), timeout));
}

std::optional<QRectF> AtspiAccessibilityReader::frame(const Element& element, Timeout timeout)
{
    const auto reply = call(
        element, componentInterface, QStringLiteral("GetExtents"), { screenCoordinates }, timeout);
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

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::parent(
    const Element& element, Timeout timeout)
{
    const auto value = property(element, accessibleInterface, QStringLiteral("Parent"), timeout);
    if (!value)
        return std::nullopt;
    return readElement(*value);
}

std::optional<QList<AccessibilityReader::Element>> AtspiAccessibilityReader::children(
    const Element& element, Timeout timeout)
{
    const auto reply
        = call(element, accessibleInterface, QStringLiteral("GetChildren"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return readElements(reply->constFirst());
}

std::optional<int> AtspiAccessibilityReader::characterCount(const Element& element, Timeout timeout)
{
    const auto value = property(element, textInterface, QStringLiteral("CharacterCount"), timeout);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int count = value->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return count;
}

std::optional<QString> AtspiAccessibilityReader::text(
    const Element& element, int start, int end, Timeout timeout)
{
    if (!element.isValid() || !m_bus.isConnected())
        return std::nullopt;
    const auto ask
        = [&](const QString& interface, const QString& method, const QList<QVariant>& arguments) {
              QDBusMessage message = QDBusMessage::createMethodCall(
                  element.service, element.path, interface, method);
              message.setArguments(arguments);
              return m_bus.asyncCall(message, int(timeout.count()));
          };
    // Asked together: the role decides whether the text may be kept at all.
    QDBusPendingCall role = ask(accessibleInterface, QStringLiteral("GetRoleName"), {});
    QDBusPendingCall text = ask(textInterface, QStringLiteral("GetText"), { start, end });
    role.waitForFinished();
    const QDBusMessage roleReply = role.reply();
    if (roleReply.type() != QDBusMessage::ReplyMessage || roleReply.arguments().isEmpty()
        || roleReply.arguments().constFirst().toString() == passwordRole)
        return std::nullopt;
    text.waitForFinished();
    const QDBusMessage textReply = text.reply();
    if (textReply.type() != QDBusMessage::ReplyMessage || textReply.arguments().isEmpty())
        return std::nullopt;
    return textReply.arguments().constFirst().toString();
}

std::optional<AccessibilityReader::Selection> AtspiAccessibilityReader::selection(
    const Element& element, Timeout timeout)
{
    const auto count = call(element, textInterface, QStringLiteral("GetNSelections"), {}, timeout);
    if (count && !count->isEmpty() && count->constFirst().toInt() > 0) {
        const auto range
            = call(element, textInterface, QStringLiteral("GetSelection"), { 0 }, timeout);
        if (range && range->size() >= 2) {
            const int a = range->at(0).toInt();
            const int b = range->at(1).toInt();
            return Selection { std::min(a, b), std::max(a, b) };
        }
    }
    const auto caret = property(element, textInterface, QStringLiteral("CaretOffset"), timeout);
    if (!caret)
        return std::nullopt;
    bool ok = false;
    const int offset = caret->toInt(&ok);
    if (!ok || offset < 0)
        return std::nullopt;
    return Selection { offset, offset };
}

std::optional<QHash<QString, QString>> AtspiAccessibilityReader::objectAttributes(
    const Element& element, Timeout timeout)
{
    const auto reply
        = call(element, accessibleInterface, QStringLiteral("GetAttributes"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    QMap<QString, QString> values;
    reply->constFirst().value<QDBusArgument>() >> values;
    QHash<QString, QString> attributes;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        attributes.insert(it.key(), it.value());
    return attributes;
}

std::optional<QString> AtspiAccessibilityReader::accessibleId(
    const Element& element, Timeout timeout)
{
    return nonEmpty(
        property(element, accessibleInterface, QStringLiteral("AccessibleId"), timeout));
}

bool AtspiAccessibilityReader::offers(
    const Element& element, const QString& interface, Timeout timeout)
{
    // Toolkits complain when asked through an interface the element lacks.
    const auto reply
        = call(element, accessibleInterface, QStringLiteral("GetInterfaces"), {}, timeout);
    return reply && !reply->isEmpty()
        && qdbus_cast<QStringList>(reply->constFirst()).contains(interface);
}

std::optional<QString> AtspiAccessibilityReader::documentLocation(
    const Element& element, Timeout timeout)
{
    if (!offers(element, documentInterface, timeout))
        return std::nullopt;
    for (const QString& key : { QStringLiteral("DocURL"), QStringLiteral("URI") }) {
        const auto reply = call(
            element, documentInterface, QStringLiteral("GetAttributeValue"), { key }, timeout);
        if (!reply)
            return std::nullopt; // no document here
        if (!reply->isEmpty()) {
            if (const QString value = reply->constFirst().toString(); !value.isEmpty())
                return value;
        }
    }
    return std::nullopt;
}

std::optional<QString> AtspiAccessibilityReader::linkTarget(const Element& element, Timeout timeout)
{
    if (!offers(element, hyperlinkInterface, timeout))
        return std::nullopt;
    const auto reply = call(element, hyperlinkInterface, QStringLiteral("GetURI"), { 0 }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QString uri = reply->constFirst().toString();
    if (uri.isEmpty())
        return std::nullopt;
    return uri;
}

bool AtspiAccessibilityReader::registerTextEvents()
{
    std::lock_guard lock(m_mutex);
    if (m_textEventsRegistered)
        return true;
    // Toolkits send an event only when some listener has registered for it.
    QDBusMessage message = QDBusMessage::createMethodCall(registryService,
        QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
        QStringLiteral("RegisterEvent"));
    message.setArguments({ QStringLiteral("object:text-changed") });
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, 1000);
    m_textEventsRegistered = reply.type() == QDBusMessage::ReplyMessage;
    return m_textEventsRegistered;
}

std::unique_ptr<AccessibilityReader::TextWatch> AtspiAccessibilityReader::watchText(
    const Element& element, std::function<void()> changed)
{
    if (!element.isValid() || !m_bus.isConnected() || !registerTextEvents())
        return nullptr;
    auto watch = std::make_unique<Watch>(m_bus, element, std::move(changed));
    if (!watch->connect())
        return nullptr;
    return watch;
}

} // namespace lumavert

#include "AtspiAccessibilityReader.moc"
