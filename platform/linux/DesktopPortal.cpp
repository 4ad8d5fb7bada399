#include "platform/linux/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace lumavert::DesktopPortal {

std::optional<uint> interfaceVersion(const QDBusConnection& bus, const QString& interface)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    // The first call may start the portal and its backends.
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, 5000);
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
