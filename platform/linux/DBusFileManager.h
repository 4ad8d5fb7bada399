#pragma once

#include "platform/FileManager.h"

#include <QDBusConnection>

namespace lumavert {

// org.freedesktop.FileManager1 on the session bus. The call is sent without waiting for the
// file manager, which may take a while to start.
class DBusFileManager final : public FileManager
{
public:
    explicit DBusFileManager(QDBusConnection bus = QDBusConnection::sessionBus());
    bool showItem(const QString& path) override;

private:
    QDBusConnection m_bus;
};

} // namespace lumavert
