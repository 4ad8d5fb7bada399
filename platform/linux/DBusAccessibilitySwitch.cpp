#include "platform/linux/DBusAccessibilitySwitch.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace lumavert {
namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString enabledProperty = QStringLiteral("IsEnabled");
constexpr int timeoutMs = 1500;

} // namespace

DBusAccessibilitySwitch::DBusAccessibilitySwitch()
    : DBusAccessibilitySwitch(QDBusConnection::sessionBus())
{
}

DBusAccessibilitySwitch::DBusAccessibilitySwitch(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

std::optional<bool> DBusAccessibilitySwitch::isEnabled()
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage message
        = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    message.setArguments({ statusInterface, enabledProperty });
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

bool DBusAccessibilitySwitch::setEnabled(bool enabled)
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage message
        = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Set"));
    message.setArguments(
        { statusInterface, enabledProperty, QVariant::fromValue(QDBusVariant(enabled)) });
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace lumavert
