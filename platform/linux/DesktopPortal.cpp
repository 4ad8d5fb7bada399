#include "platform/linux/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

#include <mutex>
#include <set>

namespace lumavert::DesktopPortal {
namespace {

std::mutex registrationMutex;
// The connections a registration was handed out for.
std::set<QString> registrations;

} // namespace

std::optional<QDBusMessage> hostRegistration(const QDBusConnection& bus)
{
    const QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty() || !bus.isConnected())
        return std::nullopt;
    {
        std::lock_guard lock(registrationMutex);
        if (!registrations.insert(bus.name()).second)
            return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, registryInterface, QStringLiteral("Register"));
    call << appId << QVariantMap {};
    return call;
}

void forgetHostRegistration(const QDBusConnection& bus)
{
    std::lock_guard lock(registrationMutex);
    registrations.erase(bus.name());
}

std::optional<uint> interfaceVersion(const QDBusConnection& bus, const QString& interface)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusConnection connection(bus);
    // The registry takes the application only before its first call, this one included. The
    // first call may start the portal and its backends.
    if (const auto registration = hostRegistration(bus))
        connection.call(*registration, QDBus::Block, 5000);
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    // The first call may start the portal and its backends.
    const QDBusMessage reply = connection.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
    bool ok = false;
    const uint version = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return version;
}

QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token)
{
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return path + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
}

void Response::take(uint response, const QVariantMap& values)
{
    if (answered)
        return;
    answered = true;
    code = response;
    results = values;
    emit arrived();
}

} // namespace lumavert::DesktopPortal
