#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lumavert::DesktopPortal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
inline const QString registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

// The call that tells the portal's host registry which desktop file this unsandboxed process is
// (the application's desktop file name), so that the desktop keeps what it stored for the
// application, its shortcuts among them, across launches. The registry takes it once per
// connection, and only before the connection's first call to the portal: the call is handed out
// once, and is to be answered before any other call. None when it was handed out before or the
// application named no desktop file; a portal without the registry answers it with an error.
std::optional<QDBusMessage> hostRegistration(const QDBusConnection& bus);
// A portal that restarted knows the connection no more: the next caller registers again.
void forgetHostRegistration(const QDBusConnection& bus);

// The version of one of the portal's interfaces; none when the portal does not offer it (no
// portal running, or no backend of this desktop implements it).
std::optional<uint> interfaceVersion(const QDBusConnection& bus, const QString& interface);

// The object a request or a session made with `token` answers on. It is known before the call,
// so an answer cannot slip past.
QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token);
inline QString requestPath(const QDBusConnection& bus, const QString& token)
{
    return handlePath(bus, QStringLiteral("request"), token);
}
inline QString sessionPath(const QDBusConnection& bus, const QString& token)
{
    return handlePath(bus, QStringLiteral("session"), token);
}

// Collects the Response of one request. Lives on the thread that waits for it.
class Response final : public QObject
{
    Q_OBJECT
public:
    bool answered = false;
    uint code = 2;
    QVariantMap results;

public slots:
    void take(uint response, const QVariantMap& values);

signals:
    void arrived();
};

} // namespace lumavert::DesktopPortal
