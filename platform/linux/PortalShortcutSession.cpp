#include "platform/linux/PortalShortcutSession.h"

#include "platform/linux/DesktopPortal.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLoggingCategory>

namespace {

// One entry of the portal's a(sa{sv}) list of shortcuts.
struct PortalShortcutEntry
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcShortcutSession, "ai.lumavert.mac.shortcuts")

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

QString handleOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

QList<PortalShortcutEntry> entriesOf(const QVariant& value)
{
    QList<PortalShortcutEntry> entries;
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return entries;
    const QDBusArgument list = value.value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType)
        return entries;
    list.beginArray();
    while (!list.atEnd()) {
        PortalShortcutEntry entry;
        list >> entry;
        entries << entry;
    }
    list.endArray();
    return entries;
}

qulonglong monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return qulonglong(clock.elapsed());
}

} // namespace

PortalShortcutSession::PortalShortcutSession(QDBusConnection bus, QString token, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_baseToken(std::move(token))
    , m_token(m_baseToken)
{
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    // QtDBus finds a slot's argument types by name, and knows QDBusObjectPath's only once
    // something used it: in a fresh process the connection failed, and the portal's key signals
    // were never heard.
    qRegisterMetaType<QDBusObjectPath>();
    m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
        QStringLiteral("Activated"), this,
        SLOT(portalActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
        QStringLiteral("Deactivated"), this,
        SLOT(portalDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
        QStringLiteral("ShortcutsChanged"), this, SLOT(portalShortcutsChanged(QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(
        DesktopPortal::service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        &PortalShortcutSession::portalOwnerChanged);
    m_remake.setSingleShot(true);
    connect(&m_remake, &QTimer::timeout, this, &PortalShortcutSession::begin);
}

PortalShortcutSession::~PortalShortcutSession()
{
    close();
    if (!m_tokenClaimed || m_token != m_baseToken || !m_bus.isConnected())
        return;
    QDBusMessage release = QDBusMessage::createMethodCall(
        busService, busPath, busService, QStringLiteral("ReleaseName"));
    release << claimName();
    m_bus.send(release);
}

QString PortalShortcutSession::claimName() const
{
    return QStringLiteral("ai.lumavert.mac.session.") + m_baseToken;
}

void PortalShortcutSession::open(QList<Shortcut> shortcuts)
{
    m_wanted = true;
    if (m_busy) {
        m_next = std::move(shortcuts);
        return;
    }
    m_shortcuts = std::move(shortcuts);
    m_remake.stop();
    m_remakeDelay = remakeDelayMs;
    begin();
}

void PortalShortcutSession::close()
{
    m_wanted = false;
    m_next.reset();
    m_remake.stop();
    ++m_attempt;
    m_busy = false;
    dropRequest();
    dropSession();
}

bool PortalShortcutSession::isOurs(const QDBusObjectPath& session) const
{
    return !m_handle.isEmpty() && session.path() == m_handle;
}

bool PortalShortcutSession::canConfigure() const
{
    return !m_handle.isEmpty() && m_version.value_or(0) >= 2;
}

bool PortalShortcutSession::configure(const QString& parentWindow)
{
    if (!canConfigure())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(DesktopPortal::service,
        DesktopPortal::path, shortcutsInterface, QStringLiteral("ConfigureShortcuts"));
    message << QVariant::fromValue(QDBusObjectPath(m_handle)) << parentWindow << QVariantMap {};
    call(message, [](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            qCWarning(lcShortcutSession)
                << "the desktop shows no shortcut settings:" << reply.errorMessage();
    });
    return true;
}

void PortalShortcutSession::begin()
{
    const quint64 attempt = ++m_attempt;
    m_busy = true;
    dropRequest();
    if (!m_bus.isConnected()) {
        fail(QStringLiteral("no session bus"));
        return;
    }
    if (m_sessionPath.isEmpty()) {
        claimToken();
        return;
    }
    // The same token serves the next session only once this one is gone.
    QDBusMessage message = QDBusMessage::createMethodCall(DesktopPortal::service, m_sessionPath,
        DesktopPortal::sessionInterface, QStringLiteral("Close"));
    m_bus.disconnect(DesktopPortal::service, m_sessionPath, DesktopPortal::sessionInterface,
        QStringLiteral("Closed"), this, SLOT(sessionClosed(QDBusMessage)));
    m_sessionPath.clear();
    m_handle.clear();
    call(message, [this, attempt](const QDBusMessage&) {
        if (attempt == m_attempt)
            claimToken();
    });
}

void PortalShortcutSession::claimToken()
{
    if (m_tokenClaimed) {
        registerApp();
        return;
    }
    // A name of the user's bus, held while this process lives, gives the token to one process:
    // the desktop keys an application without an id by its session's token, and two sessions
    // under one token took each other's shortcuts.
    QDBusMessage message = QDBusMessage::createMethodCall(
        busService, busPath, busService, QStringLiteral("RequestName"));
    const uint doNotQueue = 4;
    message << claimName() << doNotQueue;
    const quint64 attempt = m_attempt;
    call(message, [this, attempt](const QDBusMessage& reply) {
        if (attempt != m_attempt)
            return;
        const uint primaryOwner = 1;
        const uint alreadyOwner = 4;
        const uint result = reply.arguments().value(0).toUInt();
        m_tokenClaimed = true;
        if (reply.type() == QDBusMessage::ReplyMessage
            && (result == primaryOwner || result == alreadyOwner))
            m_token = m_baseToken;
        else
            m_token = m_baseToken + QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
        registerApp();
    });
}

void PortalShortcutSession::registerApp()
{
    const auto registration = DesktopPortal::hostRegistration(m_bus);
    if (!registration) {
        readVersion();
        return;
    }
    const quint64 attempt = m_attempt;
    call(*registration, [this, attempt](const QDBusMessage& answer) {
        if (attempt != m_attempt)
            return;
        if (answer.type() == QDBusMessage::ErrorMessage)
            qCInfo(lcShortcutSession).noquote()
                << "the portal keeps no application id for us:" << answer.errorMessage();
        readVersion();
    });
}

void PortalShortcutSession::readVersion()
{
    if (m_version) {
        createSession();
        return;
    }
    QDBusMessage message
        = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << shortcutsInterface << QStringLiteral("version");
    const quint64 attempt = m_attempt;
    call(message, [this, attempt](const QDBusMessage& reply) {
        if (attempt != m_attempt)
            return;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            fail(
                QStringLiteral("the portal has no global shortcuts: %1").arg(reply.errorMessage()));
            return;
        }
        m_version = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
        createSession();
    });
}

void PortalShortcutSession::createSession()
{
    QDBusMessage message = QDBusMessage::createMethodCall(DesktopPortal::service,
        DesktopPortal::path, shortcutsInterface, QStringLiteral("CreateSession"));
    // KDE 5.27 binds the shortcuts given here; other desktops pass them by.
    const QVariantMap options { { QStringLiteral("session_handle_token"), m_token },
        { QStringLiteral("shortcuts"), shortcutList() } };
    request(message, options, [this](uint code, const QVariantMap& results) {
        if (code != 0) {
            fail(QStringLiteral("the portal refused the global shortcuts (%1)").arg(code));
            return;
        }
        created(results);
    });
}

void PortalShortcutSession::created(const QVariantMap& results)
{
    m_sessionPath = handleOf(results.value(QStringLiteral("session_handle")));
    if (m_sessionPath.isEmpty())
        m_sessionPath = DesktopPortal::sessionPath(m_bus, m_token);
    m_bus.connect(DesktopPortal::service, m_sessionPath, DesktopPortal::sessionInterface,
        QStringLiteral("Closed"), this, SLOT(sessionClosed(QDBusMessage)));
    takeTriggers(results.value(QStringLiteral("shortcuts")));
    if (m_version.value_or(0) >= 2)
        bindShortcuts();
    else
        listShortcuts();
}

void PortalShortcutSession::listShortcuts()
{
    QDBusMessage message = QDBusMessage::createMethodCall(DesktopPortal::service,
        DesktopPortal::path, shortcutsInterface, QStringLiteral("ListShortcuts"));
    message << QVariant::fromValue(QDBusObjectPath(m_sessionPath));
    request(message, {}, [this](uint code, const QVariantMap& results) {
        const QVariant listed = results.value(QStringLiteral("shortcuts"));
        if (code == 0 && !entriesOf(listed).isEmpty()) {
            // Bound when the session was made.
            bound(results);
            return;
        }
        bindShortcuts();
    });
}

void PortalShortcutSession::bindShortcuts()
{
    QDBusMessage message = QDBusMessage::createMethodCall(DesktopPortal::service,
        DesktopPortal::path, shortcutsInterface, QStringLiteral("BindShortcuts"));
    message << QVariant::fromValue(QDBusObjectPath(m_sessionPath)) << shortcutList() << QString();
    request(message, {}, [this](uint code, const QVariantMap& results) {
        if (code != 0) {
            fail(code == 1
                    ? QStringLiteral("the shortcuts were not accepted in the desktop's dialog")
                    : QStringLiteral("the portal refused to bind the shortcuts (%1)").arg(code));
            return;
        }
        bound(results);
    });
}

void PortalShortcutSession::bound(const QVariantMap& results)
{
    takeTriggers(results.value(QStringLiteral("shortcuts")));
    m_handle = m_sessionPath;
    qCInfo(lcShortcutSession).noquote()
        << "portal session bound:" << m_handle << "version" << m_version.value_or(0);
    settle();
    emit ready();
}

void PortalShortcutSession::settle()
{
    m_busy = false;
    if (m_next) {
        m_shortcuts = std::move(*m_next);
        m_next.reset();
        // Queued: a receiver of what settled it comes first.
        QTimer::singleShot(0, this, [this, attempt = m_attempt] {
            if (attempt == m_attempt && m_wanted)
                begin();
        });
    }
}

void PortalShortcutSession::fail(const QString& detail)
{
    dropRequest();
    const bool again = m_next.has_value();
    settle();
    if (!again)
        m_wanted = false;
    emit failed(detail);
}

void PortalShortcutSession::lose(const QString& detail)
{
    ++m_attempt;
    dropRequest();
    dropSession();
    m_busy = false;
    qCWarning(lcShortcutSession).noquote() << "portal shortcuts session lost:" << detail;
    emit lost(detail);
}

void PortalShortcutSession::dropSession()
{
    m_down.clear();
    if (m_sessionPath.isEmpty())
        return;
    m_bus.disconnect(DesktopPortal::service, m_sessionPath, DesktopPortal::sessionInterface,
        QStringLiteral("Closed"), this, SLOT(sessionClosed(QDBusMessage)));
    m_bus.send(QDBusMessage::createMethodCall(DesktopPortal::service, m_sessionPath,
        DesktopPortal::sessionInterface, QStringLiteral("Close")));
    m_sessionPath.clear();
    m_handle.clear();
}

void PortalShortcutSession::call(const QDBusMessage& message, Reply then)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->reply());
    });
}

void PortalShortcutSession::request(QDBusMessage message, QVariantMap options, Answer then)
{
    const QString requestToken = QStringLiteral("%1_request%2").arg(m_token).arg(++m_requests);
    options.insert(QStringLiteral("handle_token"), requestToken);
    message << options;
    // Known before the call, so that an answer cannot slip past.
    m_requestPath = DesktopPortal::requestPath(m_bus, requestToken);
    m_answer = std::move(then);
    m_bus.connect(DesktopPortal::service, m_requestPath, DesktopPortal::requestInterface,
        QStringLiteral("Response"), this, SLOT(requestAnswered(uint, QVariantMap)));
    const quint64 attempt = m_attempt;
    call(message, [this, attempt](const QDBusMessage& reply) {
        if (attempt != m_attempt || reply.type() != QDBusMessage::ErrorMessage)
            return;
        fail(QStringLiteral("the portal has no global shortcuts: %1").arg(reply.errorMessage()));
    });
}

void PortalShortcutSession::requestAnswered(uint code, const QVariantMap& results)
{
    Answer answer = std::move(m_answer);
    dropRequest();
    if (answer)
        answer(code, results);
}

void PortalShortcutSession::dropRequest()
{
    m_answer = nullptr;
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(DesktopPortal::service, m_requestPath, DesktopPortal::requestInterface,
        QStringLiteral("Response"), this, SLOT(requestAnswered(uint, QVariantMap)));
    m_requestPath.clear();
}

void PortalShortcutSession::takeTriggers(const QVariant& shortcuts)
{
    const QList<PortalShortcutEntry> entries = entriesOf(shortcuts);
    if (entries.isEmpty())
        return;
    QMap<QString, QString> triggers;
    for (const PortalShortcutEntry& entry : entries)
        triggers.insert(
            entry.id, entry.properties.value(QStringLiteral("trigger_description")).toString());
    if (triggers == m_triggers)
        return;
    m_triggers = std::move(triggers);
    emit triggersChanged();
}

QVariant PortalShortcutSession::shortcutList() const
{
    QList<PortalShortcutEntry> list;
    for (const Shortcut& shortcut : m_shortcuts) {
        QVariantMap properties { { QStringLiteral("description"), shortcut.description } };
        if (!shortcut.trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), shortcut.trigger);
        list.append({ shortcut.id, properties });
    }
    return QVariant::fromValue(list);
}

void PortalShortcutSession::portalActivated(
    const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap&)
{
    if (!isOurs(session)) {
        emit activated(session, id);
        return;
    }
    const qulonglong at = timestamp ? timestamp : monotonicMs();
    const qulonglong last = std::exchange(m_pressedAt[id], at);
    if (m_down.count(id)) {
        // A press of a held shortcut: key repeat, unless the portal tells no releases.
        const bool untold = m_releases == Releases::untold
            || (m_releases == Releases::unknown && at >= last + pressOnlyGapMs);
        if (!untold) {
            emit activated(session, id);
            return;
        }
        if (std::exchange(m_releases, Releases::untold) != Releases::untold) {
            qCInfo(lcShortcutSession) << "the portal tells no releases: each press toggles";
            emit releasesUntold();
        }
        m_down.erase(id);
        emit deactivated(session, id);
        return;
    }
    m_down.insert(id);
    emit activated(session, id);
}

void PortalShortcutSession::portalDeactivated(
    const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (isOurs(session)) {
        if (m_releases == Releases::unknown)
            m_releases = Releases::told;
        m_down.erase(id);
    }
    emit deactivated(session, id);
}

void PortalShortcutSession::portalShortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || m_sessionPath.isEmpty()
        || handleOf(arguments.at(0)) != m_sessionPath)
        return;
    takeTriggers(arguments.at(1));
}

void PortalShortcutSession::sessionClosed(const QDBusMessage& message)
{
    if (m_sessionPath.isEmpty() || message.path() != m_sessionPath)
        return;
    // Forgotten first: a closed session takes no Close.
    m_bus.disconnect(DesktopPortal::service, m_sessionPath, DesktopPortal::sessionInterface,
        QStringLiteral("Closed"), this, SLOT(sessionClosed(QDBusMessage)));
    m_sessionPath.clear();
    m_handle.clear();
    lose(QStringLiteral("the desktop closed the shortcuts' session"));
    m_remake.start(m_remakeDelay);
    m_remakeDelay = std::min(m_remakeDelay * 2, longestRemakeDelayMs);
}

void PortalShortcutSession::portalOwnerChanged(
    const QString&, const QString& oldOwner, const QString& newOwner)
{
    m_version.reset();
    if (m_releases != Releases::untold)
        m_releases = Releases::unknown;
    if (!oldOwner.isEmpty())
        DesktopPortal::forgetHostRegistration(m_bus);
    if (!m_wanted)
        return;
    if (!oldOwner.isEmpty()) {
        // The sessions of a portal that went away went with it.
        m_sessionPath.clear();
        m_handle.clear();
        lose(newOwner.isEmpty() ? QStringLiteral("the portal stopped")
                                : QStringLiteral("the portal restarted"));
    }
    // A portal started by the calls in flight answers them.
    if (newOwner.isEmpty() || m_busy) {
        m_remake.stop();
        return;
    }
    m_remakeDelay = remakeDelayMs;
    m_remake.start(0);
}

} // namespace lumavert
