#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <set>

class QDBusMessage;
class QDBusObjectPath;
class QDBusServiceWatcher;

namespace lumavert {

// One session of the desktop portal's global shortcuts, made in whichever form the desktop takes
// them: KDE 5.27 binds the shortcuts handed to CreateSession; the standard form (GNOME 48 and
// later, current KDE Plasma) binds them only at BindShortcuts, which may show the desktop's
// dialog. Version 1 of the interface is either, and is asked to bind only where ListShortcuts
// shows nothing bound, since KDE 5.27 opens its settings at every BindShortcuts; version 2 (which
// adds ConfigureShortcuts) is the standard form, whose desktops show their dialog only where
// nothing is bound yet. A session the portal closes, or that goes with a restarting portal, is
// made again. Every call is asynchronous: a portal that never answers holds nothing up. Lives on
// the thread that made it, whose event loop must run.
class PortalShortcutSession final : public QObject
{
    Q_OBJECT

public:
    struct Shortcut
    {
        QString id;
        QString description;
        QString trigger;
    };

    // Key repeat sends a held shortcut's Activated again well within this; a portal that tells
    // no releases leaves at least this between two presses a person makes to start and stop.
    static constexpr qulonglong pressOnlyGapMs = 1500;
    // The first wait before a session the portal closed is made again; doubled at each loss
    // until the next open(), so that a portal closing every session is not asked without end.
    static constexpr int remakeDelayMs = 200;
    static constexpr int longestRemakeDelayMs = 30000;

    // `token` names the session, so that the desktop keeps keys the user moved across runs; the
    // first process of the user to claim it has it, any other one adds its process id, so that
    // it never takes that process's session.
    PortalShortcutSession(QDBusConnection bus, QString token, QObject* parent = nullptr);
    // Closes the session.
    ~PortalShortcutSession() override;

    // Makes the session with these shortcuts, closing any made before. A call while one is being
    // made takes effect once that one is settled.
    void open(QList<Shortcut> shortcuts);
    void close();

    // The session's handle once its shortcuts are bound; empty otherwise.
    QString handle() const { return m_handle; }
    bool isOurs(const QDBusObjectPath& session) const;
    // The token the session is made under.
    QString token() const { return m_token; }
    // How the desktop names each shortcut's keys (its trigger description), by id.
    const QMap<QString, QString>& triggers() const { return m_triggers; }
    // False once the portal turned out to tell presses only, never a release: each press of a
    // shortcut then stands for its press and its release in turn.
    bool tellsReleases() const { return m_releases != Releases::untold; }
    // Whether the desktop can show its settings for the session's shortcuts.
    bool canConfigure() const;
    // Asks it to; false where it cannot.
    bool configure(const QString& parentWindow = {});

signals:
    // The session is made and its shortcuts bound.
    void ready();
    // The portal refused or has no global shortcuts; nothing is tried again until open().
    void failed(const QString& detail);
    // The portal closed the session or went away; it is being made again.
    void lost(const QString& detail);
    void triggersChanged();
    // The portal turned out to tell presses only.
    void releasesUntold();
    // A press and a release of a shortcut of any session: another program's, or this process's
    // other one, count as other keys.
    void activated(const QDBusObjectPath& session, const QString& id);
    void deactivated(const QDBusObjectPath& session, const QString& id);

private slots:
    void portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
        const QVariantMap& options);
    void portalDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
        const QVariantMap& options);
    void portalShortcutsChanged(const QDBusMessage& message);
    void sessionClosed(const QDBusMessage& message);
    void requestAnswered(uint code, const QVariantMap& results);
    void portalOwnerChanged(
        const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    enum class Releases { unknown, told, untold };
    using Reply = std::function<void(const QDBusMessage&)>;
    using Answer = std::function<void(uint code, const QVariantMap& results)>;

    void begin();
    void claimToken();
    // The name of the user's bus that gives its holder the token.
    QString claimName() const;
    void registerApp();
    void readVersion();
    void createSession();
    void created(const QVariantMap& results);
    void listShortcuts();
    void bindShortcuts();
    void bound(const QVariantMap& results);
    void settle();
    void fail(const QString& detail);
    void lose(const QString& detail);
    void dropSession();
    void call(const QDBusMessage& message, Reply then);
    void request(QDBusMessage message, QVariantMap options, Answer then);
    void dropRequest();
    void takeTriggers(const QVariant& shortcuts);
    QVariant shortcutList() const;

    QDBusConnection m_bus;
    const QString m_baseToken;
    QString m_token;
    bool m_tokenClaimed = false;
    QDBusServiceWatcher* m_watcher = nullptr;
    QList<Shortcut> m_shortcuts;
    std::optional<QList<Shortcut>> m_next;
    // Whether a session is wanted, and being made.
    bool m_wanted = false;
    bool m_busy = false;
    // Continuations of an attempt that was given up run into a newer number.
    quint64 m_attempt = 0;
    std::optional<uint> m_version;
    QString m_sessionPath;
    QString m_handle;
    QString m_requestPath;
    int m_requests = 0;
    Answer m_answer;
    QMap<QString, QString> m_triggers;
    QTimer m_remake;
    int m_remakeDelay = remakeDelayMs;
    // The shortcuts of this session held down, and when each was last pressed.
    std::set<QString> m_down;
    Releases m_releases = Releases::unknown;
    QMap<QString, qulonglong> m_pressedAt;
};

} // namespace lumavert
