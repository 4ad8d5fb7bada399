#include "platform/linux/AtspiBus.h"

#include <QAtomicInt>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>
#include <functional>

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

const QString selectionInterface = QStringLiteral("org.a11y.atspi.Selection");

} // namespace

namespace Atspi {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");

QDBusMessage registryCall(const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(registryService,
        QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
        method);
    message.setArguments(arguments);
    return message;
}
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

int insertLength(const QString& text, bool qt)
{
    return qt ? int(text.size()) : int(text.toUtf8().size());
}

int toUtf16(const QString& text, int offset, bool qt)
{
    if (qt)
        return std::clamp(offset, 0, int(text.size()));
    int units = 0;
    for (int seen = 0; seen < offset && units < text.size(); ++seen)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units;
}

int fromUtf16(const QString& text, int units, bool qt)
{
    if (qt)
        return std::clamp(units, 0, int(text.size()));
    int codePoints = 0;
    for (int i = 0; i < units && i < text.size(); ++codePoints)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    return codePoints;
}

int lengthIn(const QString& text, bool qt)
{
    return fromUtf16(text, int(text.size()), qt);
}

} // namespace Atspi

bool AtspiWalk::admits(const Accessibility::Element& element)
{
    Spent& spent = m_spent[element.service];
    const auto now = std::chrono::steady_clock::now();
    if (spent.elements == 0)
        spent.since = now;
    if (spent.elements >= elementLimit || now - spent.since > timeLimit)
        return false;
    ++spent.elements;
    return true;
}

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

void AtspiBus::post(const Call& call)
{
    if (!call.element.isValid() || !m_connection.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(
        call.element.service, call.element.path, call.interface, call.method);
    message.setArguments(call.arguments);
    m_connection.send(message);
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

std::optional<QList<Accessibility::Element>> AtspiBus::childrenToWalk(
    const Element& element, std::optional<quint64> states, Timeout timeout)
{
    if (!states)
        states = this->states(element, timeout);
    if (!states)
        return std::nullopt;
    if (!Atspi::has(*states, Atspi::stateManagesDescendants))
        return children(element, timeout);
    // A list of rows that manages its descendants is listed as any other; a sheet of millions,
    // whose application would build every cell, never is.
    const auto count
        = property(element, Atspi::accessibleInterface, QStringLiteral("ChildCount"), timeout);
    bool ok = false;
    const int listed = count ? count->toInt(&ok) : -1;
    if (ok && listed >= 0 && listed <= AtspiWalk::managedChildLimit)
        return children(element, timeout);
    // As a screen reader does: the selected child stands for the rest.
    const auto offered
        = call(element, Atspi::accessibleInterface, QStringLiteral("GetInterfaces"), {}, timeout);
    if (!offered || offered->isEmpty()
        || !qdbus_cast<QStringList>(offered->constFirst()).contains(selectionInterface))
        return QList<Element> {};
    const auto selected
        = call(element, selectionInterface, QStringLiteral("GetSelectedChild"), { 0 }, timeout);
    if (!selected || selected->isEmpty())
        return QList<Element> {};
    if (const auto child = readElement(selected->constFirst()))
        return QList<Element> { *child };
    return QList<Element> {};
}

AtspiBus::Call AtspiBus::characterCountCall(const Element& element)
{
    return { element, Atspi::propertiesInterface, QStringLiteral("Get"),
        { Atspi::textInterface, QStringLiteral("CharacterCount") } };
}

std::optional<int> AtspiBus::readCount(const std::optional<QList<QVariant>>& countReply)
{
    if (!countReply || countReply->isEmpty())
        return std::nullopt;
    bool ok = false;
    const int count = countReply->constFirst().value<QDBusVariant>().variant().toInt(&ok);
    if (!ok || count < 0)
        return std::nullopt;
    return count;
}

std::optional<QString> AtspiBus::textUpTo(const Element& element,
    const std::optional<QList<QVariant>>& countReply, Timeout timeout, int start)
{
    const auto count = readCount(countReply);
    if (!count || start < 0)
        return std::nullopt;
    if (start >= *count)
        return QString();
    const auto reply = call(
        element, Atspi::textInterface, QStringLiteral("GetText"), { start, *count }, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->constFirst().toString();
}

std::optional<QString> AtspiBus::text(const Element& element, Timeout timeout)
{
    const Call count = characterCountCall(element);
    return textUpTo(
        element, call(element, count.interface, count.method, count.arguments, timeout), timeout);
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
    return findFocused({ *window }, timeout, windowItself);
}

std::optional<Accessibility::Element> AtspiBus::findFocused(
    const std::vector<Element>& windows, Timeout timeout, WindowItself windowItself)
{
    AtspiWalk walk;
    bool visibleCounts = false;
    // Qt 5 marks focused widgets that only proxy the focus, some before the text view in tree
    // order (Kate's side panels' tabs): in a Qt window one that takes text anywhere comes first.
    // Other toolkits mark one element, and the walk ends there.
    std::optional<Element> focusedOnly;
    const auto takesText = [&](const Element& element) {
        const auto reply = call(
            element, Atspi::accessibleInterface, QStringLiteral("GetInterfaces"), {}, timeout);
        return reply && !reply->isEmpty()
            && qdbus_cast<QStringList>(reply->constFirst()).contains(Atspi::textInterface);
    };
    const std::function<std::optional<Element>(const Element&, int, bool)> search
        = [&](const Element& node, int depth, bool isWindow) -> std::optional<Element> {
        if (depth > AtspiWalk::depthLimit || !walk.admits(node))
            return std::nullopt;
        const auto bits = states(node, timeout);
        if (!bits || !Atspi::mayHoldFocus(*bits, visibleCounts))
            return std::nullopt;
        const bool focused = Atspi::has(*bits, Atspi::stateFocused)
            && (windowItself == WindowItself::counts || !isWindow);
        if (focused && takesText(node))
            return node;
        const auto kids = childrenToWalk(node, bits, timeout);
        for (const Element& kid : kids.value_or(QList<Element> {})) {
            if (auto found = search(kid, depth + 1, false))
                return found;
        }
        // Nothing below takes text: the focused element itself is the answer, unless, in a Qt
        // window, one that does comes later.
        if (focused && !isQt(node, timeout).value_or(false))
            return node;
        if (focused && !focusedOnly)
            focusedOnly = node;
        return std::nullopt;
    };
    for (const bool visible : { false, true }) {
        visibleCounts = visible;
        for (const Element& window : windows) {
            if (auto found = search(window, 0, true))
                return found;
        }
        if (focusedOnly)
            return focusedOnly;
    }
    return std::nullopt;
}

AtspiBus::Call AtspiBus::toolkitCall(const Element& element)
{
    return { { element.service, Atspi::rootPath }, Atspi::propertiesInterface,
        QStringLiteral("Get"),
        { QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("ToolkitName") } };
}

bool AtspiBus::knowsToolkit(const Element& element)
{
    std::lock_guard lock(m_mutex);
    return m_qtService.contains(element.service);
}

void AtspiBus::rememberToolkit(const Element& element, const std::optional<QList<QVariant>>& reply)
{
    // Unique names are never reused; a well-known one may change hands.
    if (!reply || reply->isEmpty() || !element.service.startsWith(QLatin1Char(':')))
        return;
    const QString name = reply->constFirst().value<QDBusVariant>().variant().toString();
    std::lock_guard lock(m_mutex);
    m_qtService[element.service] = name.compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0;
}

std::optional<bool> AtspiBus::isQt(const Element& element, Timeout timeout)
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto known = m_qtService.find(element.service); known != m_qtService.end())
            return known->second;
    }
    const Call question = toolkitCall(element);
    const auto reply
        = call(question.element, question.interface, question.method, question.arguments, timeout);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    rememberToolkit(element, reply);
    return reply->constFirst().value<QDBusVariant>().variant().toString().compare(
               QLatin1String("Qt"), Qt::CaseInsensitive)
        == 0;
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
