#include "platform/linux/AtspiWindowTree.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiBus.h"
#include "platform/linux/AtspiFocusEvents.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QHash>

namespace lumavert {

using namespace Atspi;

namespace {

const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");

constexpr quint32 screenCoordinates = 0;
constexpr quint32 relationLabelledBy = 2;

// The element a relation set names as the label of its owner.
std::optional<Accessibility::Element> labelledBy(const QVariant& value)
{
    const auto argument = value.value<QDBusArgument>();
    std::optional<Accessibility::Element> label;
    argument.beginArray();
    while (!argument.atEnd()) {
        quint32 type = 0;
        argument.beginStructure();
        argument >> type;
        const QList<Accessibility::Element> targets = AtspiBus::readElements(argument);
        argument.endStructure();
        if (type == relationLabelledBy && !targets.isEmpty() && !label)
            label = targets.constFirst();
    }
    argument.endArray();
    return label;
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
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

// The text of a Properties.Get reply; empty on an error or a time-out.
QString propertyText(const std::optional<QList<QVariant>>& reply)
{
    if (!reply || reply->isEmpty())
        return {};
    return reply->constFirst().value<QDBusVariant>().variant().toString();
}

} // namespace

AtspiWindowTree::AtspiWindowTree()
    : AtspiWindowTree(AtspiBus::addressFromSession())
{
}

AtspiWindowTree::AtspiWindowTree(const QString& busAddress)
    : m_bus(QStringLiteral("lumavert-window-tree"), busAddress)
{
}

AtspiWindowTree::~AtspiWindowTree()
{
    // The listener goes before the connection it listens on.
    m_focusEvents.reset();
}

void AtspiWindowTree::watchFocus(qint32 pid)
{
    if (!m_bus.isConnected())
        return;
    if (!m_focusEvents) {
        if (pid == 0)
            return;
        m_focusEvents = std::make_unique<AtspiFocusEvents>(m_bus.connection());
        connect(m_focusEvents.get(), &AtspiFocusEvents::watchedChanged, this,
            &WindowTree::focusChanged);
    }
    m_focusEvents->watch(pid);
}

std::optional<Accessibility::Element> AtspiWindowTree::application(qint32 pid, Timeout timeout)
{
    const auto applications = m_bus.children({ registryService, rootPath }, timeout);
    if (!applications)
        return std::nullopt;
    for (const Element& application : *applications) {
        if (m_bus.processID(application, timeout) == pid)
            return application;
    }
    return std::nullopt;
}

std::optional<Accessibility::Element> AtspiWindowTree::focusedWindow(
    const Element& application, Timeout timeout)
{
    return m_bus.focusedWindow(application, timeout);
}

std::optional<Accessibility::Element> AtspiWindowTree::focusedElement(
    const Element& application, Timeout timeout)
{
    return m_bus.focusedElement(application, timeout, AtspiBus::WindowItself::counts);
}

std::optional<Accessibility::Element> AtspiWindowTree::parent(
    const Element& element, Timeout timeout)
{
    const auto value
        = m_bus.property(element, accessibleInterface, QStringLiteral("Parent"), timeout);
    if (!value)
        return std::nullopt;
    const auto parentElement = AtspiBus::readElement(*value);
    // The application itself is above every window: no element of the window tree.
    if (parentElement && parentElement->path == rootPath)
        return std::nullopt;
    return parentElement;
}

std::optional<WindowTree::Attributes> AtspiWindowTree::attributes(
    const Element& element, Timeout timeout)
{
    if (!element.isValid() || !m_bus.isConnected())
        return std::nullopt;
    const auto message = [&](const QString& interface, const QString& method,
                             const QList<QVariant>& arguments = {}) {
        QDBusMessage m
            = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
        m.setArguments(arguments);
        return m_bus.connection().asyncCall(m, int(timeout.count()));
    };
    // Sent together, so an element costs one round of waiting (two for one with text).
    QDBusPendingCall role = message(accessibleInterface, QStringLiteral("GetRoleName"));
    // Qt's adaptor (Qt 5, Qt 6.4) reads a second argument of every Properties call, so GetAll,
    // which has one, crashes every Qt application it is sent to: each property is asked alone.
    QDBusPendingCall name = message(propertiesInterface, QStringLiteral("Get"),
        { accessibleInterface, QStringLiteral("Name") });
    QDBusPendingCall description = message(propertiesInterface, QStringLiteral("Get"),
        { accessibleInterface, QStringLiteral("Description") });
    QDBusPendingCall states = message(accessibleInterface, QStringLiteral("GetState"));
    QDBusPendingCall interfaces = message(accessibleInterface, QStringLiteral("GetInterfaces"));
    QDBusPendingCall relations = message(accessibleInterface, QStringLiteral("GetRelationSet"));
    QDBusPendingCall extents
        = message(componentInterface, QStringLiteral("GetExtents"), { screenCoordinates });

    const QDeadlineTimer deadline(timeout.count());
    const auto roleReply = await(role, deadline);
    if (!roleReply || roleReply->isEmpty())
        return std::nullopt;
    Attributes attributes;
    const QString roleName = roleReply->constFirst().toString();
    attributes.role = AtspiAccessibility::roleOf(roleName);

    // AT-SPI has no absent name or description: an empty one is none.
    if (const QString value = propertyText(await(name, deadline)); !value.isEmpty())
        attributes.title = value;
    if (const QString value = propertyText(await(description, deadline)); !value.isEmpty())
        attributes.description = value;
    // A field named only by the label beside it (GTK's mnemonic labels) takes that label's text.
    if (!attributes.title) {
        if (const auto reply = await(relations, deadline); reply && !reply->isEmpty()) {
            if (const auto label = labelledBy(reply->constFirst())) {
                QDBusPendingCall labelName = m_bus.connection().asyncCall(
                    [&] {
                        QDBusMessage m = QDBusMessage::createMethodCall(label->service, label->path,
                            propertiesInterface, QStringLiteral("Get"));
                        m.setArguments({ accessibleInterface, QStringLiteral("Name") });
                        return m;
                    }(),
                    int(timeout.count()));
                if (const QString value = propertyText(await(labelName, deadline));
                    !value.isEmpty())
                    attributes.title = value;
            }
        }
    }
    // The children wait for the states: a sheet of millions that manages its descendants is
    // never asked for all of them.
    if (const auto reply = await(states, deadline); reply && !reply->isEmpty()) {
        const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
        if (const auto kids
            = m_bus.childrenToWalk(element, AtspiBus::readStates(reply->constFirst()), left))
            attributes.children = *kids;
    }
    QStringList offered;
    if (const auto reply = await(interfaces, deadline); reply && !reply->isEmpty())
        offered = reply->constFirst().toStringList();
    if (offered.contains(componentInterface)) {
        if (const auto reply = await(extents, deadline); reply && !reply->isEmpty()) {
            const auto argument = reply->constFirst().value<QDBusArgument>();
            int x = 0, y = 0, width = 0, height = 0;
            argument.beginStructure();
            argument >> x >> y >> width >> height;
            argument.endStructure();
            attributes.frame = Frame { double(x), double(y), double(width), double(height) };
        }
    }
    // A password field's text is never taken, whatever it answers.
    if (offered.contains(textInterface) && attributes.role != Accessibility::Role::passwordText) {
        const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
        attributes.value = m_bus.text(element, left);
    }
    return attributes;
}

} // namespace lumavert
