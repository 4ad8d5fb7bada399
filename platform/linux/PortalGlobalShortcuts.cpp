#include "platform/linux/PortalGlobalShortcuts.h"

#include "platform/linux/DesktopPortal.h"
#include "platform/linux/X11GlobalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <X11/Xlib.h>

namespace {

// One entry of the portal's a(sa{sv}) list of shortcuts.
struct PortalBinding
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalBinding& binding)
{
    argument.beginStructure();
    argument << binding.id << binding.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalBinding& binding)
{
    argument.beginStructure();
    argument >> binding.id >> binding.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalBinding)

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcPortalShortcuts, "ai.lumavert.mac.shortcuts")

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, QObject* parent)
    : GlobalShortcuts(parent)
    , m_bus(std::move(bus))
{
    qDBusRegisterMetaType<PortalBinding>();
    qDBusRegisterMetaType<QList<PortalBinding>>();
    // QtDBus matches a slot's argument types by name, known only once registered.
    qRegisterMetaType<QDBusObjectPath>();
    m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
        QStringLiteral("Activated"), this,
        SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(DesktopPortal::service, DesktopPortal::path, shortcutsInterface,
        QStringLiteral("Deactivated"), this,
        SLOT(deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &PortalGlobalShortcuts::renew);
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    dropRequest();
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(DesktopPortal::service, m_session,
            DesktopPortal::sessionInterface, QStringLiteral("Close")));
}

QString PortalGlobalShortcuts::trigger(QKeyCombination shortcut)
{
    const unsigned long sym = X11GlobalShortcuts::keysym(shortcut.key());
    const char* name = sym ? XKeysymToString(sym) : nullptr;
    if (!name)
        return {};
    QString text;
    const Qt::KeyboardModifiers modifiers = shortcut.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("CTRL+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("ALT+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("SHIFT+");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("LOGO+");
    return text + QString::fromLatin1(name);
}

QString PortalGlobalShortcuts::shortcutId(const QString& name, const QString& trigger)
{
    return name + QLatin1Char('_') + QString(trigger).replace(QLatin1Char('+'), QLatin1Char('_'));
}

bool PortalGlobalShortcuts::bind(const QString& name, std::optional<QKeyCombination> shortcut)
{
    const auto old = m_bindings.find(name);
    if (!shortcut) {
        if (old != m_bindings.end()) {
            m_bindings.erase(old);
            m_settle.start();
        }
        return true;
    }
    const bool functionKey = shortcut->key() >= Qt::Key_F1 && shortcut->key() <= Qt::Key_F35;
    const bool held = shortcut->keyboardModifiers()
        & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString portalTrigger = trigger(*shortcut);
    if ((!held && !functionKey) || portalTrigger.isEmpty())
        return false;
    const QString id = shortcutId(name, portalTrigger);
    if (old != m_bindings.end() && old->second.id == id)
        return true;
    m_bindings[name] = Binding { id, portalTrigger, name };
    m_settle.start();
    return true;
}

void PortalGlobalShortcuts::renew()
{
    if (m_busy) {
        m_changedMeanwhile = true;
        return;
    }
    m_busy = true;
    if (m_session.isEmpty()) {
        openSession();
        return;
    }
    // The same token serves the next session only once this one is gone.
    QDBusMessage close = QDBusMessage::createMethodCall(DesktopPortal::service, m_session,
        DesktopPortal::sessionInterface, QStringLiteral("Close"));
    m_session.clear();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(close), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        openSession();
    });
}

void PortalGlobalShortcuts::openSession()
{
    if (m_bindings.empty()) {
        settled();
        return;
    }
    QList<PortalBinding> list;
    for (const auto& [name, binding] : m_bindings)
        list.append({ binding.id,
            { { QStringLiteral("description"), name },
                { QStringLiteral("preferred_trigger"), binding.trigger } } });
    const QString requestToken
        = QStringLiteral("%1_request%2").arg(QLatin1String(sessionToken)).arg(++m_requests);
    m_requestPath = DesktopPortal::requestPath(m_bus, requestToken);
    m_bus.connect(DesktopPortal::service, m_requestPath, DesktopPortal::requestInterface,
        QStringLiteral("Response"), this, SLOT(created(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path,
        shortcutsInterface, QStringLiteral("CreateSession"));
    call << QVariantMap { { QStringLiteral("handle_token"), requestToken },
        { QStringLiteral("session_handle_token"), QString::fromLatin1(sessionToken) },
        { QStringLiteral("shortcuts"), QVariant::fromValue(list) } };
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (!reply.isError())
            return;
        qCWarning(lcPortalShortcuts) << "the portal took no shortcuts:" << reply.error().message();
        dropRequest();
        settled();
    });
}

void PortalGlobalShortcuts::created(uint code, const QVariantMap& results)
{
    dropRequest();
    if (code != 0) {
        qCWarning(lcPortalShortcuts) << "the portal refused the shortcuts" << code;
    } else {
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        m_session = handle.userType() == qMetaTypeId<QDBusObjectPath>()
            ? handle.value<QDBusObjectPath>().path()
            : handle.toString();
        if (m_session.isEmpty())
            m_session = DesktopPortal::sessionPath(m_bus, QString::fromLatin1(sessionToken));
        QStringList given;
        const QDBusArgument shortcuts
            = results.value(QStringLiteral("shortcuts")).value<QDBusArgument>();
        if (shortcuts.currentType() == QDBusArgument::ArrayType) {
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                PortalBinding binding;
                shortcuts >> binding;
                given << binding.id + QStringLiteral(" → ")
                        + binding.properties.value(QStringLiteral("trigger_description"))
                              .toString();
            }
            shortcuts.endArray();
        }
        qCInfo(lcPortalShortcuts).noquote()
            << "portal shortcuts session" << m_session << given.join(QStringLiteral(", "));
    }
    settled();
}

void PortalGlobalShortcuts::settled()
{
    m_busy = false;
    if (std::exchange(m_changedMeanwhile, false))
        renew();
}

void PortalGlobalShortcuts::dropRequest()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(DesktopPortal::service, m_requestPath, DesktopPortal::requestInterface,
        QStringLiteral("Response"), this, SLOT(created(uint, QVariantMap)));
    m_requestPath.clear();
}

PortalGlobalShortcuts::Binding* PortalGlobalShortcuts::bindingWithId(
    const QDBusObjectPath& session, const QString& id)
{
    if (m_session.isEmpty() || session.path() != m_session)
        return nullptr;
    for (auto& [name, binding] : m_bindings)
        if (binding.id == id)
            return &binding;
    return nullptr;
}

void PortalGlobalShortcuts::activated(
    const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    Binding* binding = bindingWithId(session, id);
    // The portal repeats Activated while the keys are held.
    if (!binding || binding->down)
        return;
    binding->down = true;
    notePressKeptFromApplications();
}

void PortalGlobalShortcuts::deactivated(
    const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    Binding* binding = bindingWithId(session, id);
    if (!binding || !binding->down)
        return;
    binding->down = false;
    // A copy: a receiver may bind again, which can replace this binding.
    const QString told = binding->name;
    emit triggered(told);
}

} // namespace lumavert
