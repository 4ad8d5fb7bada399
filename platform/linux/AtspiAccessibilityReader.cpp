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

const QString documentInterface = QStringLiteral("org.a11y.atspi.Document");
const QString hyperlinkInterface = QStringLiteral("org.a11y.atspi.Hyperlink");
const QString passwordRole = QStringLiteral("password text");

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
class AtspiAccessibilityReader::Watch final : public TextWatch
{
    Q_OBJECT

public:
    Watch(QDBusConnection bus, Element element)
        : m_bus(std::move(bus))
        , m_element(std::move(element))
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
    void onChanged() { emit changed(); }

private:
    static QString eventInterface() { return QStringLiteral("org.a11y.atspi.Event.Object"); }

    QDBusConnection m_bus;
    Element m_element;
    bool m_connected = false;
};

AtspiAccessibilityReader::AtspiAccessibilityReader()
    : AtspiAccessibilityReader(AtspiBus::addressFromSession())
{
}

AtspiAccessibilityReader::AtspiAccessibilityReader(const QString& busAddress)
    : m_bus(QStringLiteral("lumavert-atspi-reader"), busAddress)
{
}

AtspiAccessibilityReader::~AtspiAccessibilityReader() = default;

std::optional<qint32> AtspiAccessibilityReader::processOf(const QString& service, Timeout timeout)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto known = m_processOfService.find(service); known != m_processOfService.end())
            return known->second;
    }
    const auto pid = m_bus.processID({ service, Atspi::rootPath }, timeout);
    if (!pid)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    m_processOfService[service] = *pid;
    return pid;
}

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::application(
    qint32 pid, Timeout timeout)
{
    const auto applications = children({ Atspi::registryService, Atspi::rootPath }, timeout);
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
    return m_bus.focusedWindow(application, timeout);
}

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::focusedElement(
    const Element& application, Timeout timeout)
{
    return m_bus.focusedElement(application, timeout, AtspiBus::WindowItself::skipped);
}

std::optional<QString> AtspiAccessibilityReader::roleName(const Element& element, Timeout timeout)
{
    const auto reply = m_bus.call(
        element, Atspi::accessibleInterface, QStringLiteral("GetRoleName"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().toString();
}

Accessibility::Role AtspiAccessibilityReader::roleOf(const QString& roleName)
{
    using Role = Accessibility::Role;
    // Grouped as the readers' rules match them: a paragraph carries its text itself (no text
    // leaves below it), a terminal's screen is read as text, rows and every kind of container
    // count alike.
    static const QHash<QString, Role> roles {
        { QStringLiteral("label"), Role::staticText },
        { QStringLiteral("static"), Role::staticText },
        { QStringLiteral("caption"), Role::staticText },
        { QStringLiteral("paragraph"), Role::staticText },
        { QStringLiteral("text"), Role::textArea },
        { QStringLiteral("document text"), Role::textArea },
        { QStringLiteral("terminal"), Role::terminal },
        { QStringLiteral("entry"), Role::textField },
        { QStringLiteral("password text"), Role::passwordText },
        { QStringLiteral("spin button"), Role::incrementor },
        { QStringLiteral("combo box"), Role::comboBox },
        { QStringLiteral("list"), Role::list },
        { QStringLiteral("list box"), Role::list },
        { QStringLiteral("scroll pane"), Role::scrollArea },
        { QStringLiteral("viewport"), Role::scrollArea },
        { QStringLiteral("table"), Role::table },
        { QStringLiteral("tree table"), Role::outline },
        { QStringLiteral("tree"), Role::outline },
        { QStringLiteral("document web"), Role::webArea },
        { QStringLiteral("document frame"), Role::webArea },
        { QStringLiteral("frame"), Role::window },
        { QStringLiteral("window"), Role::window },
        { QStringLiteral("dialog"), Role::window },
        { QStringLiteral("alert"), Role::window },
        { QStringLiteral("application"), Role::application },
        { QStringLiteral("push button"), Role::button },
        { QStringLiteral("toggle button"), Role::checkBox },
        { QStringLiteral("check box"), Role::checkBox },
        { QStringLiteral("radio button"), Role::radioButton },
        { QStringLiteral("page tab"), Role::tab },
        { QStringLiteral("page tab list"), Role::tabGroup },
        { QStringLiteral("link"), Role::link },
        { QStringLiteral("image"), Role::image },
        { QStringLiteral("icon"), Role::image },
        { QStringLiteral("heading"), Role::heading },
        { QStringLiteral("menu"), Role::menu },
        { QStringLiteral("popup menu"), Role::menu },
        { QStringLiteral("menu item"), Role::menuItem },
        { QStringLiteral("check menu item"), Role::menuItem },
        { QStringLiteral("radio menu item"), Role::menuItem },
        { QStringLiteral("menu bar"), Role::menuBar },
        { QStringLiteral("tool bar"), Role::toolbar },
        { QStringLiteral("table row"), Role::row },
        { QStringLiteral("list item"), Role::row },
        { QStringLiteral("tree item"), Role::row },
        { QStringLiteral("table cell"), Role::cell },
        { QStringLiteral("slider"), Role::slider },
        { QStringLiteral("progress bar"), Role::progressIndicator },
        { QStringLiteral("split pane"), Role::splitGroup },
        { QStringLiteral("separator"), Role::splitter },
        { QStringLiteral("panel"), Role::group },
        { QStringLiteral("filler"), Role::group },
        { QStringLiteral("section"), Role::group },
        { QStringLiteral("grouping"), Role::group },
        { QStringLiteral("form"), Role::group },
        { QStringLiteral("article"), Role::group },
        { QStringLiteral("block quote"), Role::group },
        { QStringLiteral("landmark"), Role::group },
        { QStringLiteral("status bar"), Role::group },
        { QStringLiteral("layered pane"), Role::group },
    };
    return roles.value(roleName, Role::other);
}

std::optional<Accessibility::Role> AtspiAccessibilityReader::role(
    const Element& element, Timeout timeout)
{
    const auto name = roleName(element, timeout);
    if (!name)
        return std::nullopt;
    return roleOf(*name);
}

std::optional<QString> AtspiAccessibilityReader::name(const Element& element, Timeout timeout)
{
    return nonEmpty(
        m_bus.property(element, Atspi::accessibleInterface, QStringLiteral("Name"), timeout));
}

std::optional<QString> AtspiAccessibilityReader::description(
    const Element& element, Timeout timeout)
{
    return nonEmpty(m_bus.property(
        element, Atspi::accessibleInterface, QStringLiteral("Description"), timeout));
}

std::optional<QRectF> AtspiAccessibilityReader::frame(const Element& element, Timeout timeout)
{
    return m_bus.extents(element, timeout);
}

std::optional<AccessibilityReader::Element> AtspiAccessibilityReader::parent(
    const Element& element, Timeout timeout)
{
    const auto value
        = m_bus.property(element, Atspi::accessibleInterface, QStringLiteral("Parent"), timeout);
    if (!value)
        return std::nullopt;
    return AtspiBus::readElement(*value);
}

std::optional<QList<AccessibilityReader::Element>> AtspiAccessibilityReader::children(
    const Element& element, Timeout timeout)
{
    return m_bus.childrenToWalk(element, std::nullopt, timeout);
}

std::optional<int> AtspiAccessibilityReader::characterCount(const Element& element, Timeout timeout)
{
    const auto value
        = m_bus.property(element, Atspi::textInterface, QStringLiteral("CharacterCount"), timeout);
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
              return m_bus.connection().asyncCall(message, int(timeout.count()));
          };
    // Asked together: the role decides whether the text may be kept at all. An end of -1 is
    // asked as the counted end: GTK 4 answers -1 with nothing.
    QDBusPendingCall role = ask(Atspi::accessibleInterface, QStringLiteral("GetRoleName"), {});
    std::optional<QDBusPendingCall> text;
    std::optional<QDBusPendingCall> count;
    if (end >= 0) {
        text = ask(Atspi::textInterface, QStringLiteral("GetText"), { start, end });
    } else {
        const AtspiBus::Call question = AtspiBus::characterCountCall(element);
        count = ask(question.interface, question.method, question.arguments);
    }
    role.waitForFinished();
    const QDBusMessage roleReply = role.reply();
    if (roleReply.type() != QDBusMessage::ReplyMessage || roleReply.arguments().isEmpty()
        || roleReply.arguments().constFirst().toString() == passwordRole)
        return std::nullopt;
    if (count) {
        count->waitForFinished();
        const QDBusMessage countReply = count->reply();
        if (countReply.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        return m_bus.textUpTo(element, countReply.arguments(), timeout, start);
    }
    text->waitForFinished();
    const QDBusMessage textReply = text->reply();
    if (textReply.type() != QDBusMessage::ReplyMessage || textReply.arguments().isEmpty())
        return std::nullopt;
    return textReply.arguments().constFirst().toString();
}

std::optional<AccessibilityReader::Selection> AtspiAccessibilityReader::selection(
    const Element& element, Timeout timeout)
{
    const auto count
        = m_bus.call(element, Atspi::textInterface, QStringLiteral("GetNSelections"), {}, timeout);
    if (count && !count->isEmpty() && count->constFirst().toInt() > 0) {
        const auto range = m_bus.call(
            element, Atspi::textInterface, QStringLiteral("GetSelection"), { 0 }, timeout);
        if (range && range->size() >= 2) {
            const int a = range->at(0).toInt();
            const int b = range->at(1).toInt();
            return Selection { std::min(a, b), std::max(a, b) };
        }
    }
    const auto caret
        = m_bus.property(element, Atspi::textInterface, QStringLiteral("CaretOffset"), timeout);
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
    const auto reply = m_bus.call(
        element, Atspi::accessibleInterface, QStringLiteral("GetAttributes"), {}, timeout);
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
    return nonEmpty(m_bus.property(
        element, Atspi::accessibleInterface, QStringLiteral("AccessibleId"), timeout));
}

bool AtspiAccessibilityReader::offers(
    const Element& element, const QString& interface, Timeout timeout)
{
    // Toolkits complain when asked through an interface the element lacks.
    const auto reply = m_bus.call(
        element, Atspi::accessibleInterface, QStringLiteral("GetInterfaces"), {}, timeout);
    return reply && !reply->isEmpty()
        && qdbus_cast<QStringList>(reply->constFirst()).contains(interface);
}

std::optional<QString> AtspiAccessibilityReader::documentLocation(
    const Element& element, Timeout timeout)
{
    if (!offers(element, documentInterface, timeout))
        return std::nullopt;
    for (const QString& key : { QStringLiteral("DocURL"), QStringLiteral("URI") }) {
        const auto reply = m_bus.call(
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
    const auto reply
        = m_bus.call(element, hyperlinkInterface, QStringLiteral("GetURI"), { 0 }, timeout);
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
    QDBusMessage message = QDBusMessage::createMethodCall(Atspi::registryService,
        QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
        QStringLiteral("RegisterEvent"));
    message.setArguments({ QStringLiteral("object:text-changed") });
    const QDBusMessage reply = m_bus.connection().call(message, QDBus::Block, 1000);
    m_textEventsRegistered = reply.type() == QDBusMessage::ReplyMessage;
    return m_textEventsRegistered;
}

std::unique_ptr<AccessibilityReader::TextWatch> AtspiAccessibilityReader::watchText(
    const Element& element)
{
    if (!element.isValid() || !m_bus.isConnected() || !registerTextEvents())
        return nullptr;
    auto watch = std::make_unique<Watch>(m_bus.connection(), element);
    if (!watch->connect())
        return nullptr;
    return watch;
}

} // namespace lumavert

#include "AtspiAccessibilityReader.moc"

namespace lumavert {
namespace {

constexpr int stateEnabled = 8;
constexpr quint32 relationLabelledBy = 2;

} // namespace

std::optional<AccessibilityReader::States> AtspiAccessibilityReader::states(
    const Element& element, Timeout timeout)
{
    const auto bits = m_bus.states(element, timeout);
    if (!bits)
        return std::nullopt;
    return States { Atspi::has(*bits, stateEnabled), Atspi::has(*bits, Atspi::stateFocused),
        Atspi::has(*bits, Atspi::stateEditable), Atspi::has(*bits, Atspi::stateActive) };
}

std::optional<QList<AccessibilityReader::Element>> AtspiAccessibilityReader::labelledBy(
    const Element& element, Timeout timeout)
{
    const auto reply = m_bus.call(
        element, Atspi::accessibleInterface, QStringLiteral("GetRelationSet"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const auto argument = reply->constFirst().value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return std::nullopt;
    QList<Element> labels;
    argument.beginArray();
    while (!argument.atEnd()) {
        quint32 type = 0;
        argument.beginStructure();
        argument >> type;
        const QList<Element> targets = AtspiBus::readElements(argument);
        argument.endStructure();
        if (type == relationLabelledBy)
            labels.append(targets);
    }
    argument.endArray();
    return labels;
}

std::optional<bool> AtspiAccessibilityReader::offersEditableText(
    const Element& element, Timeout timeout)
{
    const auto reply = m_bus.call(
        element, Atspi::accessibleInterface, QStringLiteral("GetInterfaces"), {}, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return qdbus_cast<QStringList>(reply->constFirst())
        .contains(QStringLiteral("org.a11y.atspi.EditableText"));
}

bool AtspiAccessibilityReader::grabFocus(const Element& element, Timeout timeout)
{
    const auto reply = m_bus.call(element, QStringLiteral("org.a11y.atspi.Component"),
        QStringLiteral("GrabFocus"), {}, timeout);
    return reply && !reply->isEmpty() && reply->constFirst().toBool();
}

} // namespace lumavert
