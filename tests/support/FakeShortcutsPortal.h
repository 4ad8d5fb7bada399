#pragma once

#include "tests/support/FakePortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <mutex>

namespace lumavert::test {

// The portal's global shortcuts, as KDE's registers them: from CreateSession's own options.
class FakeShortcuts : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
public:
    FakePortal* portal = nullptr;
    uint answer = 0;

    std::mutex mutex;
    QString sessionToken;
    QString session;
    // Each shortcut as "id=trigger", of the last session and of every one so far.
    QStringList shortcuts;
    QList<QStringList> sessions;

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call)
    {
        const QString request = FakePortal::handleFor(call, QStringLiteral("request"),
            options.value(QStringLiteral("handle_token")).toString());
        std::lock_guard lock(mutex);
        sessionToken = options.value(QStringLiteral("session_handle_token")).toString();
        session = FakePortal::handleFor(call, QStringLiteral("session"), sessionToken);
        shortcuts.clear();
        const QDBusArgument list
            = options.value(QStringLiteral("shortcuts")).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString id;
            QVariantMap properties;
            list.beginStructure();
            list >> id >> properties;
            list.endStructure();
            shortcuts << id + QLatin1Char('=')
                    + properties.value(QStringLiteral("preferred_trigger")).toString();
        }
        list.endArray();
        sessions << shortcuts;
        QTimer::singleShot(0, this, [this, request, handle = session] {
            portal->respond(request, answer,
                answer == 0 ? QVariantMap { { QStringLiteral("session_handle"), handle } }
                            : QVariantMap {});
        });
        return QDBusObjectPath(request);
    }
};

// The session object, which the tap closes when it stops.
class FakeSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    std::atomic<int> closes { 0 };

public slots:
    void Close() { ++closes; }
};

} // namespace lumavert::test
