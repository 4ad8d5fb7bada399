#include "platform/linux/PortalKeyEvents.h"

#include "base/HandOver.h"
#include "platform/linux/PortalShortcutSession.h"
#include "platform/linux/XTestSentKeys.h"

#include <QDBusObjectPath>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <set>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcPortalKeys, "ai.lumavert.mac.hotkey")

const PortalKeyEvents::Shortcut* shortcutNamed(const QString& id)
{
    for (const auto& shortcut : PortalKeyEvents::shortcuts)
        if (id == QLatin1String(shortcut.id))
            return &shortcut;
    return nullptr;
}

QList<PortalShortcutSession::Shortcut> shortcutList()
{
    QList<PortalShortcutSession::Shortcut> list;
    for (const auto& shortcut : PortalKeyEvents::shortcuts)
        list.append({ QString::fromLatin1(shortcut.id), QString::fromLatin1(shortcut.description),
            QString::fromLatin1(shortcut.trigger) });
    return list;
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
        const std::atomic<bool>& enabled, std::atomic<bool>& canConfigure,
        std::atomic<bool>& tellsReleases, std::function<void(const QMap<QString, QString>&)> named)
        : m_bus(std::move(bus))
        , m_handler(std::move(handler))
        , m_status(std::move(status))
        , m_enabled(enabled)
        , m_canConfigure(canConfigure)
        , m_tellsReleases(tellsReleases)
        , m_named(std::move(named))
    {
    }

    void open()
    {
        if (!m_bus.isConnected()) {
            m_status(KeyEvents::Status::failed, QStringLiteral("no session bus"));
            return;
        }
        m_portal = new PortalShortcutSession(
            m_bus, QString::fromLatin1(PortalKeyEvents::sessionToken), this);
        connect(m_portal, &PortalShortcutSession::ready, this, [this] {
            m_session = m_portal->handle();
            m_canConfigure.store(m_portal->canConfigure());
            qCInfo(lcPortalKeys) << "global shortcuts session" << m_session;
            m_status(KeyEvents::Status::running, {});
        });
        connect(m_portal, &PortalShortcutSession::failed, this, [this](const QString& detail) {
            forgetKeys();
            m_status(KeyEvents::Status::failed, detail);
        });
        connect(m_portal, &PortalShortcutSession::lost, this, [this](const QString& detail) {
            forgetKeys();
            m_status(KeyEvents::Status::failed, detail + QStringLiteral("; making it again"));
        });
        connect(m_portal, &PortalShortcutSession::triggersChanged, this,
            [this] { m_named(m_portal->triggers()); });
        // Told again as running, so that what names the key learns it starts and ends by presses.
        connect(m_portal, &PortalShortcutSession::releasesUntold, this, [this] {
            m_tellsReleases.store(false);
            m_status(KeyEvents::Status::running, {});
        });
        connect(m_portal, &PortalShortcutSession::activated, this, &Listener::activated);
        connect(m_portal, &PortalShortcutSession::deactivated, this, &Listener::deactivated);
        m_portal->open(shortcutList());
    }

    void close()
    {
        if (m_portal)
            m_portal->close();
        forgetKeys();
    }

    bool configure() { return m_portal && m_portal->configure(); }

public slots:
    void activated(const QDBusObjectPath& session, const QString& id) { change(session, id, true); }

    void deactivated(const QDBusObjectPath& session, const QString& id)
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

    // A session gone takes the keys it held with it: none is told let go.
    void forgetKeys()
    {
        m_session.clear();
        m_canConfigure.store(false);
        cancelRelease();
        m_chord = nullptr;
        m_syntheticChord = nullptr;
        m_held.clear();
        m_synthetic.clear();
    }

    QDBusConnection m_bus;
    KeyEvents::Handler m_handler;
    KeyEvents::StatusHandler m_status;
    const std::atomic<bool>& m_enabled;
    std::atomic<bool>& m_canConfigure;
    std::atomic<bool>& m_tellsReleases;
    std::function<void(const QMap<QString, QString>&)> m_named;
    PortalShortcutSession* m_portal = nullptr;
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
    m_listener = new portal_keys::Listener(m_bus, std::move(handler), std::move(status), m_enabled,
        m_canConfigure, m_tellsReleases, [this](const QMap<QString, QString>& triggers) {
            std::lock_guard lock(m_namesMutex);
            m_names.clear();
            for (const auto& shortcut : shortcuts)
                if (shortcut.heldWith == Key::other)
                    if (const QString name = triggers.value(QLatin1String(shortcut.id));
                        !name.isEmpty())
                        m_names[shortcut.key] = name;
        });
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

QString PortalKeyEvents::desktopKeyName(Key key) const
{
    std::lock_guard lock(m_namesMutex);
    const auto name = m_names.find(key);
    return name == m_names.end() ? QString() : name->second;
}

bool PortalKeyEvents::configureShortcuts()
{
    if (!m_listener || !m_canConfigure.load())
        return false;
    runOn(m_listener, [listener = m_listener] { listener->configure(); });
    return true;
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
