#pragma once

#include "platform/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <map>

class QDBusObjectPath;

namespace lumavert {

// Global shortcuts through the desktop portal's (KDE Plasma's), for Wayland sessions where no
// client may grab keys. The portal takes its shortcuts only when a session is made, so every
// change of the bindings closes the session and makes it anew, with all of them, under a fixed
// token. A shortcut's id carries its combination: the desktop keeps a key it stored for an id
// over the one offered, and a combination the user recorded anew must win.
class PortalGlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT

public:
    static constexpr const char* sessionToken = "lumavert_shortcuts";
    // Bindings made together are handed over in one session.
    static constexpr int settleMs = 100;

    explicit PortalGlobalShortcuts(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    // False for a combination the portal would keep from every application for as long as it is
    // bound (one without Ctrl, Alt or Super, other than a function key, such as Escape) and for a
    // key it has no name for; the desktop's own refusal comes later, and is logged.
    bool bind(const QString& name, std::optional<QKeyCombination> shortcut) override;

    // The portal's trigger for a combination ("CTRL+ALT+n"); empty when it can't be one.
    static QString trigger(QKeyCombination shortcut);
    // The id a binding is registered under.
    static QString shortcutId(const QString& name, const QString& trigger);

private slots:
    void created(uint code, const QVariantMap& results);
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
        const QVariantMap& options);
    void deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
        const QVariantMap& options);

private:
    struct Binding
    {
        QString id;
        QString trigger;
        QString name;
        bool down = false;
    };

    void renew();
    void openSession();
    void settled();
    void dropRequest();
    Binding* bindingWithId(const QDBusObjectPath& session, const QString& id);

    QDBusConnection m_bus;
    std::map<QString, Binding> m_bindings;
    QTimer m_settle;
    QString m_session;
    QString m_requestPath;
    int m_requests = 0;
    bool m_busy = false;
    bool m_changedMeanwhile = false;
};

} // namespace lumavert
