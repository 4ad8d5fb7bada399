#include "platform/linux/PortalKeySynthesizer.h"

#include "base/HandOver.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/XTestSentKeys.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcPortalKeysOut, "ai.lumavert.mac.insertion")

const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString restoreTokenKey = QStringLiteral("RemoteDesktopRestoreToken");
constexpr uint keyboardDevice = 1;
// Until the user revokes it; only portals from version 2 on keep a grant.
constexpr uint persistUntilRevoked = 2;

constexpr std::uint32_t keysymBackspace = 0xff08;
constexpr std::uint32_t keysymInsert = 0xff63;
constexpr std::uint32_t keysymReturn = 0xff0d;

struct ModifierKeysym
{
    KeySynthesizer::Modifier modifier;
    std::uint32_t keysym;
};

constexpr std::array<ModifierKeysym, 4> modifierKeysyms { {
    { KeySynthesizer::control, 0xffe3 },
    { KeySynthesizer::shift, 0xffe1 },
    { KeySynthesizer::alt, 0xffe9 },
    { KeySynthesizer::super, 0xffeb },
} };

bool isModifierKeysym(std::uint32_t keysym)
{
    return std::any_of(modifierKeysyms.begin(), modifierKeysyms.end(),
        [keysym](const ModifierKeysym& m) { return m.keysym == keysym; });
}

QString handleOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

namespace portal_remote {

struct Shared
{
    enum class State { idle, asking, granted, refused };

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::idle;
    QString session;
    // A grant the portal will restore next time, to be stored by the main thread.
    std::optional<QString> newRestoreToken;
};

// Makes one session: CreateSession, SelectDevices (the keyboard), Start, each answered by a
// Response; on the synthesizer's thread.
class Setup final : public QObject
{
public:
    Setup(QDBusConnection bus, uint version, std::shared_ptr<Shared> shared, QString restoreToken)
        : m_bus(std::move(bus))
        , m_version(version)
        , m_shared(std::move(shared))
        , m_restoreToken(std::move(restoreToken))
    {
    }

    void begin()
    {
        const QString token
            = QStringLiteral("lumavert_keys%1").arg(QRandomGenerator::global()->generate());
        ask(QStringLiteral("CreateSession"), {},
            { { QStringLiteral("session_handle_token"), token } },
            [this](const QVariantMap& results) {
                m_session = handleOf(results.value(QStringLiteral("session_handle")));
                if (m_session.isEmpty()) {
                    end(false, QStringLiteral("no session handle"));
                    return;
                }
                m_bus.connect(DesktopPortal::service, m_session, DesktopPortal::sessionInterface,
                    QStringLiteral("Closed"), this, SLOT(deleteLater()));
                selectDevices();
            });
    }

    ~Setup() override
    {
        if (!m_session.isEmpty())
            m_bus.disconnect(DesktopPortal::service, m_session, DesktopPortal::sessionInterface,
                QStringLiteral("Closed"), this, SLOT(deleteLater()));
        // Closed by the portal (the user stopped it): the next key may ask again.
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->state == Shared::State::granted && m_shared->session == m_session) {
            m_shared->state = Shared::State::idle;
            m_shared->session.clear();
            m_shared->changed.notify_all();
        }
    }

    void close()
    {
        if (m_session.isEmpty())
            return;
        m_bus.call(QDBusMessage::createMethodCall(DesktopPortal::service, m_session,
                       DesktopPortal::sessionInterface, QStringLiteral("Close")),
            QDBus::Block, 2000);
    }

private:
    void selectDevices()
    {
        QVariantMap options { { QStringLiteral("types"), keyboardDevice } };
        if (m_version >= 2) {
            options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
            if (!m_restoreToken.isEmpty())
                options.insert(QStringLiteral("restore_token"), m_restoreToken);
        }
        ask(QStringLiteral("SelectDevices"), { QVariant::fromValue(QDBusObjectPath(m_session)) },
            options, [this](const QVariantMap&) { start(); });
    }

    void start()
    {
        ask(QStringLiteral("Start"), { QVariant::fromValue(QDBusObjectPath(m_session)), QString() },
            {}, [this](const QVariantMap& results) {
                if (!(results.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
                    end(false, QStringLiteral("no keyboard granted"));
                    return;
                }
                if (m_version >= 2 && results.contains(QStringLiteral("restore_token"))) {
                    std::lock_guard lock(m_shared->mutex);
                    m_shared->newRestoreToken
                        = results.value(QStringLiteral("restore_token")).toString();
                }
                end(true, {});
            });
    }

    // One request; `granted` runs on its answer 0, anything else ends the setup.
    void ask(const QString& method, QVariantList arguments, QVariantMap options,
        std::function<void(const QVariantMap&)> granted)
    {
        const QString token
            = QStringLiteral("lumavert_keys%1").arg(QRandomGenerator::global()->generate());
        options.insert(QStringLiteral("handle_token"), token);
        const QString handle = DesktopPortal::requestPath(m_bus, token);
        auto* response = new DesktopPortal::Response;
        response->setParent(this);
        m_bus.connect(DesktopPortal::service, handle, DesktopPortal::requestInterface,
            QStringLiteral("Response"), response, SLOT(take(uint, QVariantMap)));
        connect(response, &DesktopPortal::Response::arrived, this,
            [this, response, handle, method, granted = std::move(granted)] {
                m_bus.disconnect(DesktopPortal::service, handle, DesktopPortal::requestInterface,
                    QStringLiteral("Response"), response, SLOT(take(uint, QVariantMap)));
                response->deleteLater();
                if (response->code != 0)
                    end(false, QStringLiteral("%1 answered %2").arg(method).arg(response->code));
                else
                    granted(response->results);
            });
        QDBusMessage call = QDBusMessage::createMethodCall(
            DesktopPortal::service, DesktopPortal::path, remoteDesktopInterface, method);
        arguments << options;
        call.setArguments(arguments);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError())
                end(false, method + QStringLiteral(": ") + reply.error().message());
        });
    }

    void end(bool granted, const QString& why)
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->state != Shared::State::asking)
            return;
        if (granted) {
            qCInfo(lcPortalKeysOut) << "remote desktop keys granted";
            m_shared->state = Shared::State::granted;
            m_shared->session = m_session;
        } else {
            qCWarning(lcPortalKeysOut).noquote()
                << "remote desktop keys refused, not asked again:" << why;
            m_shared->state = Shared::State::refused;
        }
        m_shared->changed.notify_all();
    }

    QDBusConnection m_bus;
    uint m_version;
    std::shared_ptr<Shared> m_shared;
    QString m_restoreToken;
    QString m_session;
};

} // namespace portal_remote

PortalKeySynthesizer::PortalKeySynthesizer(
    uint portalVersion, QDBusConnection bus, std::chrono::milliseconds wait)
    : m_version(portalVersion)
    , m_bus(std::move(bus))
    , m_wait(wait)
    , m_shared(std::make_shared<portal_remote::Shared>())
{
}

PortalKeySynthesizer::~PortalKeySynthesizer()
{
    releaseHeld();
    if (!m_thread)
        return;
    runOnAndWait(m_context, [context = m_context] {
        for (auto* setup : context->findChildren<portal_remote::Setup*>())
            setup->close();
    });
    m_thread->quit();
    waitForEnd(m_thread);
    delete m_context;
    delete m_thread;
}

std::optional<std::vector<std::uint32_t>> PortalKeySynthesizer::keysymsOf(
    const Key& key, Modifiers modifiers)
{
    std::vector<std::uint32_t> keysyms;
    for (const ModifierKeysym& m : modifierKeysyms)
        if (modifiers & m.modifier)
            keysyms.push_back(m.keysym);
    switch (key.kind) {
    case Key::Kind::backspace:
        keysyms.push_back(keysymBackspace);
        return keysyms;
    case Key::Kind::insert:
        keysyms.push_back(keysymInsert);
        return keysyms;
    case Key::Kind::returnKey:
        keysyms.push_back(keysymReturn);
        return keysyms;
    case Key::Kind::letter:
        break;
    }
    const char16_t c = key.letter.toLower().unicode();
    if (c < u'a' || c > u'z')
        return std::nullopt;
    // Latin letters' keysyms are their lower-case ASCII codes.
    keysyms.push_back(std::uint32_t(c));
    return keysyms;
}

QString PortalKeySynthesizer::session()
{
    using State = portal_remote::Shared::State;
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->state == State::idle) {
        if (!m_bus.isConnected())
            return {};
        m_shared->state = State::asking;
        if (!m_thread) {
            m_thread = new QThread;
            m_thread->setObjectName(QStringLiteral("ai.lumavert.mac.remotekeys"));
            m_context = new QObject;
            m_context->moveToThread(m_thread);
            markEnd(m_thread);
            m_thread->start();
        }
        const QString token = UserDefaults::standard()->string(restoreTokenKey).value_or(QString());
        runOn(m_context,
            [context = m_context, bus = m_bus, version = m_version, shared = m_shared, token] {
                auto* setup = new portal_remote::Setup(bus, version, shared, token);
                setup->setParent(context);
                setup->begin();
            });
    }
    m_shared->changed.wait_for(lock, m_wait, [&] { return m_shared->state != State::asking; });
    if (auto token = std::exchange(m_shared->newRestoreToken, std::nullopt)) {
        lock.unlock();
        UserDefaults::standard()->set(restoreTokenKey, *token);
        lock.lock();
    }
    return m_shared->state == State::granted ? m_shared->session : QString();
}

bool PortalKeySynthesizer::post(const QString& session, std::uint32_t keysym, bool down)
{
    std::lock_guard lock(m_heldMutex);
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
        remoteDesktopInterface, QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap {} << int(keysym)
         << uint(down ? 1 : 0);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcPortalKeysOut).noquote() << "remote desktop key:" << reply.errorMessage();
        return false;
    }
    if (down) {
        ++m_held[keysym];
    } else if (const auto held = m_held.find(keysym); held != m_held.end() && --held->second <= 0) {
        m_held.erase(held);
    }
    return true;
}

bool PortalKeySynthesizer::keyDown(const Key& key, Modifiers modifiers)
{
    return send(key, modifiers, true);
}

bool PortalKeySynthesizer::keyUp(const Key& key, Modifiers modifiers)
{
    return send(key, modifiers, false);
}

bool PortalKeySynthesizer::send(const Key& key, Modifiers modifiers, bool down)
{
    const auto keysyms = keysymsOf(key, modifiers);
    if (!keysyms)
        return false;
    const QString handle = session();
    if (handle.isEmpty())
        return false;
    if (!down) {
        // Every key goes up, the modifiers last, even after one was refused: none stays held.
        bool posted = true;
        for (auto it = keysyms->rbegin(); it != keysyms->rend(); ++it)
            posted &= post(handle, *it, false);
        return posted;
    }
    for (std::uint32_t keysym : *keysyms) {
        // Recorded first: the talk key's shortcut may fire before this call returns.
        if (isModifierKeysym(keysym))
            XTestSentKeys::shared().record(int(keysym));
        if (!post(handle, keysym, true))
            return false;
    }
    return true;
}

void PortalKeySynthesizer::releaseHeld()
{
    QString handle;
    {
        std::lock_guard lock(m_shared->mutex);
        handle = m_shared->session;
    }
    std::map<std::uint32_t, int> held;
    {
        std::lock_guard lock(m_heldMutex);
        held = std::exchange(m_held, {});
    }
    if (handle.isEmpty())
        return;
    for (const auto& [keysym, presses] : held)
        post(handle, keysym, false);
    std::lock_guard lock(m_heldMutex);
    m_held.clear();
}

} // namespace lumavert
