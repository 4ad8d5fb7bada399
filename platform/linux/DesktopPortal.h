#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lumavert::DesktopPortal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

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
