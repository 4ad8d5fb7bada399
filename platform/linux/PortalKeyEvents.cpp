#include "platform/linux/PortalKeyEvents.h"

#include "core/base/HandOver.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/XTestSentKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <optional>
#include <set>

namespace {

// One entry of the portal's a(sa{sv}) list of shortcuts.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcPortalKeys, "ai.lumavert.mac.hotkey")

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

const PortalKeyEvents::Shortcut* shortcutNamed(const QString& id)
{
    for (const auto& shortcut : PortalKeyEvents::shortcuts)
        if (id == QLatin1String(shortcut.id))
            return &shortcut;
    return nullptr;
}

QVariant shortcutList()
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    QList<PortalShortcut> list;
    for (const auto& shortcut : PortalKeyEvents::shortcuts)
        list.append({ QString::fromLatin1(shortcut.id),
            { { QStringLiteral("description"), QString::fromLatin1(shortcut.description) },
                { QStringLiteral("preferred_trigger"), QString::fromLatin1(shortcut.trigger) } } });
    return QVariant::fromValue(list);
}

QString handleOf(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

namespace portal_keys {

// The portal's side of the tap: makes the session and turns its signals into key events, all on
// the tap's thread.
class Listener final : public QObject
{
    Q_OBJECT
public:
    Listener(QDBusConnection bus, KeyEvents::Handler handler, KeyEvents::StatusHandler status,
        const std::atomic<bool>& enabled)
        : m_bus(std::move(bus))
        , m_handler(std::move(handler))
        , m_status(std::move(status))
        , m_enabled(enabled)
    {
    }

    void open()
    {
        if (!m_bus.isConnected()) {
            m_status(KeyEvents::Status::failed, QStringLiteral("no session bus"));
            return;
        }
        const QString token = QString::fromLatin1(PortalKeyEvents::sessionToken);
        m_expectedSession = DesktopPortal::sessionPath(m_bus, token);
        // QtDBus finds a slot's argument types by name, and knows QDBusObjectPath's only once
        // something used it: in a fresh process the connection failed, and the portal's key
        // signals were never heard.
        qRegisterMetaType<QDBusObjectPath>();
        for (const char* signal : { "Activated", "Deactivated" }) {
            if (!m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
                    QString::fromLatin1(signal), this,
                    signal[0] == 'A'
                        ? SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap))
                        : SLOT(deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)))) {
                m_status(KeyEvents::Status::failed,
                    QStringLiteral("the portal's shortcut signals cannot be heard"));
                return;
            }
        }

        const QString requestToken = token + QStringLiteral("_request");
        m_requestPath = DesktopPortal::requestPath(m_bus, requestToken);
        m_bus.connect(DesktopPortal::service, m_requestPath, DesktopPortal::requestInterface,
            QStringLiteral("Response"), this, SLOT(created(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service,
            DesktopPortal::path, shortcutsInterface, QStringLiteral("CreateSession"));
        call << QVariantMap { { QStringLiteral("handle_token"), requestToken },
            { QStringLiteral("session_handle_token"), token },
            { QStringLiteral("shortcuts"), shortcutList() } };
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                dropRequest();
                m_status(KeyEvents::Status::failed,
                    QStringLiteral("the portal has no global shortcuts: %1")
                        .arg(reply.error().message()));
            }
        });
    }

    void close()
    {
        dropRequest();
        if (m_session.isEmpty())
            return;
        m_bus.send(QDBusMessage::createMethodCall(DesktopPortal::service, m_session,
            DesktopPortal::sessionInterface, QStringLiteral("Close")));
        m_session.clear();
        cancelRelease();
        m_chord = nullptr;
        m_syntheticChord = nullptr;
        m_held.clear();
        m_synthetic.clear();
    }

public slots:
    void created(uint code, const QVariantMap& results)
    {
        dropRequest();
        if (code != 0) {
            m_status(KeyEvents::Status::failed,
                QStringLiteral("the portal refused the global shortcuts (%1)").arg(code));
            return;
        }
        m_session = handleOf(results.value(QStringLiteral("session_handle")));
        if (m_session.isEmpty())
            m_session = m_expectedSession;
        qCInfo(lcPortalKeys) << "global shortcuts session" << m_session;
        m_status(KeyEvents::Status::running, {});
    }

    void activated(
        const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
    {
        change(session, id, true);
    }

    void deactivated(
        const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
    {
        change(session, id, false);
    }

private:
    void change(const QDBusObjectPath& session, const QString& id, bool down)
    {
        if (m_session.isEmpty())
            return;
        const auto* shortcut = session.path() == m_session ? shortcutNamed(id) : nullptr;
        if (!shortcut) {
            // Another shortcut pressed over a held talk key (Ctrl+Alt+N, say): a keyboard would
            // have shown its key, which makes the dictation the key began an accident.
            if (down && (m_pendingRelease || !m_held.empty()))
                pressKey(KeyEvents::Key::other);
            return;
        }
        if (shortcut->heldWith != KeyEvents::Key::other) {
            changeChord(*shortcut, down);
            return;
        }
        flushRelease();
        // The Ctrl of a paste this process posted: neither a press nor a release of the talk key.
        if (m_synthetic.count(shortcut->key)) {
            if (!down)
                m_synthetic.erase(shortcut->key);
            return;
        }
        if (down && !m_held.count(shortcut->key)
            && (XTestSentKeys::shared().take(int(shortcut->leftKeysym))
                || XTestSentKeys::shared().take(int(shortcut->rightKeysym)))) {
            m_synthetic.insert(shortcut->key);
            return;
        }
        // The portal repeats Activated while the key is held; only the first is the press.
        if (down == (m_held.count(shortcut->key) != 0))
            return;
        if (down) {
            set(shortcut->key, true);
            return;
        }
        // A chord's press ends the talk key's shortcut just before its own begins: the key is
        // still held if the chord follows.
        m_pendingRelease = shortcut->key;
        if (!m_releaseTimer) {
            m_releaseTimer = new QTimer(this);
            m_releaseTimer->setSingleShot(true);
            m_releaseTimer->setInterval(PortalKeyEvents::chordGraceMs);
            connect(m_releaseTimer, &QTimer::timeout, this, &Listener::flushRelease);
        }
        m_releaseTimer->start();
    }

    void changeChord(const PortalKeyEvents::Shortcut& chord, bool down)
    {
        // A key this process posted, pressed while the user holds the other.
        if (m_syntheticChord == &chord) {
            if (!down)
                m_syntheticChord = nullptr;
            return;
        }
        if (down && m_chord != &chord
            && (XTestSentKeys::shared().take(int(chord.leftKeysym))
                || XTestSentKeys::shared().take(int(chord.rightKeysym)))) {
            m_syntheticChord = &chord;
            return;
        }
        if (down) {
            if (m_chord == &chord)
                return;
            if (m_pendingRelease == chord.heldWith)
                cancelRelease();
            flushRelease();
            m_chord = &chord;
            if (!m_held.count(chord.heldWith))
                set(chord.heldWith, true);
            if (KeyEvents::modifierOf(chord.key))
                set(chord.key, true);
            else
                pressKey(chord.key);
            return;
        }
        if (m_chord != &chord)
            return;
        m_chord = nullptr;
        // The first key let go ends the chord's shortcut, and no later release is told.
        set(chord.key, false);
        set(chord.heldWith, false);
    }

    void set(KeyEvents::Key key, bool down)
    {
        if (down == (m_held.count(key) != 0))
            return;
        if (down)
            m_held.insert(key);
        else
            m_held.erase(key);
        if (!m_enabled.load())
            return;
        KeyEvents::Event event;
        event.type = KeyEvents::Type::flagsChanged;
        event.key = key;
        for (KeyEvents::Key held : m_held)
            event.modifiers |= KeyEvents::modifierOf(held);
        m_handler(event);
    }

    void pressKey(KeyEvents::Key key)
    {
        if (!m_enabled.load())
            return;
        KeyEvents::Event event;
        event.type = KeyEvents::Type::keyDown;
        event.key = key;
        for (KeyEvents::Key held : m_held)
            event.modifiers |= KeyEvents::modifierOf(held);
        m_handler(event);
    }

    void cancelRelease()
    {
        m_pendingRelease.reset();
        if (m_releaseTimer)
            m_releaseTimer->stop();
    }

    void flushRelease()
    {
        if (!m_pendingRelease)
            return;
        const KeyEvents::Key key = *m_pendingRelease;
        cancelRelease();
        set(key, false);
    }

    void dropRequest()
    {
        if (m_requestPath.isEmpty())
            return;
        m_bus.disconnect(DesktopPortal::service, m_requestPath, DesktopPortal::requestInterface,
            QStringLiteral("Response"), this, SLOT(created(uint, QVariantMap)));
        m_requestPath.clear();
    }

    QDBusConnection m_bus;
    KeyEvents::Handler m_handler;
    KeyEvents::StatusHandler m_status;
    const std::atomic<bool>& m_enabled;
    QString m_requestPath;
    QString m_expectedSession;
    QString m_session;
    std::set<KeyEvents::Key> m_held;
    std::set<KeyEvents::Key> m_synthetic;
    std::optional<KeyEvents::Key> m_pendingRelease;
    QTimer* m_releaseTimer = nullptr;
    const PortalKeyEvents::Shortcut* m_chord = nullptr;
    const PortalKeyEvents::Shortcut* m_syntheticChord = nullptr;
};

} // namespace portal_keys

PortalKeyEvents::PortalKeyEvents(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

PortalKeyEvents::~PortalKeyEvents()
{
    stop();
}

bool PortalKeyEvents::start(Handler handler, StatusHandler status)
{
    if (m_thread)
        return false;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ai.lumavert.mac.eventtap"));
    m_listener = new portal_keys::Listener(m_bus, std::move(handler), std::move(status), m_enabled);
    m_listener->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    markEnd(m_thread);
    m_thread->start();
    runOn(m_listener, [listener = m_listener] { listener->open(); });
    return true;
}

void PortalKeyEvents::stop()
{
    if (!m_thread)
        return;
    runOnAndWait(m_listener, [listener = m_listener] { listener->close(); });
    m_thread->quit();
    waitForEnd(m_thread);
    delete m_thread;
    m_thread = nullptr;
    m_listener = nullptr;
}

bool PortalKeyEvents::canObserve(Key key) const
{
    for (const auto& shortcut : shortcuts)
        if (shortcut.key == key && shortcut.heldWith == Key::other)
            return true;
    return false;
}

} // namespace lumavert

#include "PortalKeyEvents.moc"
