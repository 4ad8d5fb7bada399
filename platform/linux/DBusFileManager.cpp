#include "platform/linux/DBusFileManager.h"

#include <QDBusMessage>
#include <QUrl>

namespace lumavert {

DBusFileManager::DBusFileManager(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool DBusFileManager::showItem(const QString& path)
{
    if (!m_bus.isConnected() || path.isEmpty())
        return false;
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } << QString();
    call.setAutoStartService(true);
    return m_bus.send(call);
}

} // namespace lumavert
