#include "platform/linux/DBusPowerState.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMetaMethod>

#include <utility>

namespace lumavert {
namespace {

constexpr int kTimeoutMs = 1000;

} // namespace

DBusPowerState::DBusPowerState(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

DBusPowerState::~DBusPowerState() = default;

void DBusPowerState::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&PowerState::aboutToSleep)
        || signal == QMetaMethod::fromSignal(&PowerState::wokeUp))
        watchSleep();
}

void DBusPowerState::prepareForSleep(bool starting)
{
    // The same signal with false announces the wake-up.
    if (starting)
        emit aboutToSleep();
    else
        emit wokeUp();
}

void DBusPowerState::watchSleep()
{
    if (!std::exchange(m_watching, true))
        m_bus.connect(QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepareForSleep(bool)));
}

std::optional<QVariant> DBusPowerState::property(const QString& service, const QString& path,
    const QString& interface, const QString& name) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

std::optional<bool> DBusPowerState::lidClosed()
{
    const QString upower = QStringLiteral("org.freedesktop.UPower");
    const auto present = property(
        upower, QStringLiteral("/org/freedesktop/UPower"), upower, QStringLiteral("LidIsPresent"));
    if (present && present->typeId() == QMetaType::Bool) {
        if (!present->toBool())
            return std::nullopt;
        const auto closed = property(upower, QStringLiteral("/org/freedesktop/UPower"), upower,
            QStringLiteral("LidIsClosed"));
        if (closed && closed->typeId() == QMetaType::Bool)
            return closed->toBool();
        return std::nullopt;
    }
    const auto logind = property(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("LidClosed"));
    if (logind && logind->typeId() == QMetaType::Bool)
        return logind->toBool();
    return std::nullopt;
}

} // namespace lumavert
