#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <memory>

namespace lumavert::test {

// A stand-in for the desktop portal on the session bus. Its objects answer on a thread of their
// own, so a backend may wait for the portal on the main thread as it waits for the real one.
class FakePortal
{
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    FakePortal()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        m_thread.setObjectName(QStringLiteral("fake-portal"));
        m_thread.start();
        m_registered = m_bus.isConnected() && m_bus.registerService(service);
        warmUp();
    }
    ~FakePortal()
    {
        for (const QString& object : m_objects)
            m_bus.unregisterObject(object);
        m_bus.unregisterService(service);
        m_thread.quit();
        m_thread.wait();
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool registered() const { return m_registered; }
    QDBusConnection& bus() { return m_bus; }

    // Exports the object's slots, properties and adaptors at `objectPath`, answering on the
    // portal's thread.
    bool serve(QObject& object, const QString& objectPath = path)
    {
        object.moveToThread(&m_thread);
        if (!m_bus.registerObject(objectPath, &object,
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                    | QDBusConnection::ExportAdaptors))
            return false;
        m_objects << objectPath;
        return true;
    }
    // Takes an object back to the calling thread before it is destroyed there.
    static void reclaim(QObject& object)
    {
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(
            &object, [&object, here] { object.moveToThread(here); }, Qt::BlockingQueuedConnection);
    }

    // The object a request or session of the caller with `token` is made on.
    static QString handleFor(const QDBusMessage& call, const QString& kind, const QString& token)
    {
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return path + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/')
            + token;
    }

    // Answers a request as the portal does, on the request's own object.
    void respond(const QString& request, uint code, const QVariantMap& results)
    {
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        m_bus.send(response);
    }

private:
    // The process's session-bus connection finishes setting up its first signal on the main
    // thread's event loop, which the application runs long before any portal is asked; a test
    // that waits on the main thread for a backend's thread spins it here once.
    void warmUp()
    {
        if (!m_registered)
            return;
        // A started timer marks the signal's arrival: its start() is a slot D-Bus can call.
        QTimer arrival;
        arrival.setSingleShot(true);
        arrival.setInterval(std::chrono::hours(1));
        const QString path = QStringLiteral("/ai/lumavert/test/warmup");
        const QString interface = QStringLiteral("ai.lumavert.Test");
        QDBusConnection::sessionBus().connect(
            m_bus.baseService(), path, interface, QStringLiteral("Ping"), &arrival, SLOT(start()));
        QDeadlineTimer deadline(5000);
        while (!arrival.isActive() && !deadline.hasExpired()) {
            m_bus.send(QDBusMessage::createSignal(path, interface, QStringLiteral("Ping")));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QDBusConnection::sessionBus().disconnect(
            m_bus.baseService(), path, interface, QStringLiteral("Ping"), &arrival, SLOT(start()));
    }

    static inline const QString connectionName = QStringLiteral("fake-portal");
    QDBusConnection m_bus;
    QThread m_thread;
    bool m_registered = false;
    QStringList m_objects;
};

} // namespace lumavert::test
