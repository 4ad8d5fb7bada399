#pragma once

#include "tests/support/FakePortal.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace lumavert::test {

// One entry of the interface's a(sa{sv}) lists of shortcuts.
struct FakeShortcutEntry
{
    QString id;
    QVariantMap properties;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace lumavert::test

Q_DECLARE_METATYPE(lumavert::test::FakeShortcutEntry)
Q_DECLARE_METATYPE(QList<lumavert::test::FakeShortcutEntry>)

namespace lumavert::test {

// The portal's host registry, beside the shortcuts on the portal's object.
class FakeRegistry : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
public:
    explicit FakeRegistry(QObject* parent)
        : QDBusAbstractAdaptor(parent)
    {
    }
    std::function<void(const QString&)> registered;

public slots:
    void Register(const QString& appId, const QVariantMap&) { registered(appId); }
};

// The portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts, as its published
// interface has them), in either form a desktop serves: KDE 5.27's binds the shortcuts handed to
// CreateSession and opens its settings at every BindShortcuts; the standard form (version 2 adds
// ConfigureShortcuts) binds only at BindShortcuts, keeping what the user chose for the next
// session. The desktop names a trigger as it was offered unless the user chose another.
class FakeShortcuts : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    enum class Form { kde527, standard };

    FakeShortcuts()
    {
        qDBusRegisterMetaType<FakeShortcutEntry>();
        qDBusRegisterMetaType<QList<FakeShortcutEntry>>();
        auto* registry = new FakeRegistry(this);
        registry->registered = [this](const QString& appId) {
            std::lock_guard lock(mutex);
            calls << QStringLiteral("Register ") + appId;
        };
    }

    FakePortal* portal = nullptr;
    Form form = Form::kde527;
    // The Response code of CreateSession and of BindShortcuts.
    uint answer = 0;
    uint bindAnswer = 0;
    // The interface's version; nought for the form's own (1 for KDE 5.27's, 2 for the standard).
    uint versionNumber = 0;
    // CreateSession is taken and never answered.
    bool silent = false;

    std::mutex mutex;
    QString sessionToken;
    QString session;
    // Each shortcut as "id=trigger", of the last session and of every one so far.
    QStringList shortcuts;
    QList<QStringList> sessions;
    // Every method called, in order.
    QStringList calls;
    // What the desktop bound, by id: the trigger it shows.
    QMap<QString, QString> bound;
    // Triggers the user chose in the desktop's dialog, by id.
    QMap<QString, QString> chosen;
    // ConfigureShortcuts' session handles.
    QStringList configured;
    QList<QDBusMessage> unanswered;

    uint version() const
    {
        if (versionNumber)
            return versionNumber;
        return form == Form::standard ? 2 : 1;
    }

    QStringList callsMade()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    // The shortcuts bound, as the portal lists them.
    QList<FakeShortcutEntry> boundList()
    {
        QList<FakeShortcutEntry> list;
        for (auto it = bound.cbegin(); it != bound.cend(); ++it)
            list.append({ it.key(),
                { { QStringLiteral("description"), it.key() },
                    { QStringLiteral("trigger_description"), it.value() } } });
        return list;
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call)
    {
        const QString request = FakePortal::handleFor(call, QStringLiteral("request"),
            options.value(QStringLiteral("handle_token")).toString());
        std::lock_guard lock(mutex);
        calls << QStringLiteral("CreateSession");
        if (silent) {
            call.setDelayedReply(true);
            unanswered << call;
            return {};
        }
        sessionToken = options.value(QStringLiteral("session_handle_token")).toString();
        session = FakePortal::handleFor(call, QStringLiteral("session"), sessionToken);
        shortcuts.clear();
        const QList<FakeShortcutEntry> given = entries(options.value(QStringLiteral("shortcuts")));
        for (const FakeShortcutEntry& entry : given)
            shortcuts << entry.id + QLatin1Char('=')
                    + entry.properties.value(QStringLiteral("preferred_trigger")).toString();
        sessions << shortcuts;
        if (form == Form::kde527 && answer == 0)
            bindAll(given);
        QVariantMap results;
        if (answer == 0) {
            results.insert(QStringLiteral("session_handle"), session);
            if (form == Form::kde527)
                results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(boundList()));
        }
        respondLater(request, answer, results);
        return QDBusObjectPath(request);
    }

    // Named in full: QtDBus finds a slot's argument types by the name moc wrote.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& sessionHandle,
        const QList<lumavert::test::FakeShortcutEntry>& list, const QString&,
        const QVariantMap& options, const QDBusMessage& call)
    {
        const QString request = FakePortal::handleFor(call, QStringLiteral("request"),
            options.value(QStringLiteral("handle_token")).toString());
        std::lock_guard lock(mutex);
        calls << QStringLiteral("BindShortcuts");
        QVariantMap results;
        if (sessionHandle.path() == session && bindAnswer == 0) {
            bindAll(list);
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(boundList()));
        }
        respondLater(request, sessionHandle.path() == session ? bindAnswer : 2, results);
        return QDBusObjectPath(request);
    }

    QDBusObjectPath ListShortcuts(
        const QDBusObjectPath& sessionHandle, const QVariantMap& options, const QDBusMessage& call)
    {
        const QString request = FakePortal::handleFor(call, QStringLiteral("request"),
            options.value(QStringLiteral("handle_token")).toString());
        std::lock_guard lock(mutex);
        calls << QStringLiteral("ListShortcuts");
        respondLater(request, sessionHandle.path() == session ? 0 : 2,
            { { QStringLiteral("shortcuts"), QVariant::fromValue(boundList()) } });
        return QDBusObjectPath(request);
    }

    void ConfigureShortcuts(
        const QDBusObjectPath& sessionHandle, const QString&, const QVariantMap&)
    {
        std::lock_guard lock(mutex);
        calls << QStringLiteral("ConfigureShortcuts");
        configured << sessionHandle.path();
    }

public:
    // The user binds another key in the desktop's settings.
    void rebind(const QString& id, const QString& trigger)
    {
        QDBusMessage changed = QDBusMessage::createSignal(FakePortal::path,
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("ShortcutsChanged"));
        {
            std::lock_guard lock(mutex);
            chosen[id] = trigger;
            bound[id] = trigger;
            changed << QVariant::fromValue(QDBusObjectPath(session))
                    << QVariant::fromValue(boundList());
        }
        portal->bus().send(changed);
    }

    // The desktop ends the session, as when its shortcuts service restarts.
    void closeSession()
    {
        QString path;
        {
            std::lock_guard lock(mutex);
            path = session;
        }
        QDBusMessage closed = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
        closed << QVariantMap {};
        portal->bus().send(closed);
    }

private:
    static QList<FakeShortcutEntry> entries(const QVariant& value)
    {
        QList<FakeShortcutEntry> list;
        if (value.userType() != qMetaTypeId<QDBusArgument>())
            return list;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument >> list;
        return list;
    }

    void bindAll(const QList<FakeShortcutEntry>& list)
    {
        for (const FakeShortcutEntry& entry : list) {
            const QString offered
                = entry.properties.value(QStringLiteral("preferred_trigger")).toString();
            bound[entry.id] = chosen.value(entry.id, offered);
        }
    }

    void respondLater(const QString& request, uint code, const QVariantMap& results)
    {
        QTimer::singleShot(
            0, this, [this, request, code, results] { portal->respond(request, code, results); });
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
