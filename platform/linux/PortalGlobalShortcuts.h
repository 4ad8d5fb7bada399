#pragma once

#include "platform/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QString>
#include <QTimer>

#include <map>

class QDBusObjectPath;

namespace lumavert {

class PortalShortcutSession;

// Global shortcuts through the desktop portal's, for Wayland sessions where no client may grab
// keys. A session binds its shortcuts once, so every change of the bindings closes the session
// and makes it anew (PortalShortcutSession), with all of them, under a fixed token. A shortcut's
// id carries its combination: the desktop keeps a key it stored for an id over the one offered,
// and a combination the user recorded anew must win.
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

    // How the desktop names a binding's keys, once they are bound; empty before.
    QString triggerDescription(const QString& name) const;

private slots:
    void activated(const QDBusObjectPath& session, const QString& id);
    void deactivated(const QDBusObjectPath& session, const QString& id);

private:
    struct Binding
    {
        QString id;
        QString trigger;
        QString name;
        bool down = false;
    };

    void renew();
    Binding* bindingWithId(const QDBusObjectPath& session, const QString& id);

    std::map<QString, Binding> m_bindings;
    QTimer m_settle;
    PortalShortcutSession* m_session = nullptr;
};

} // namespace lumavert
