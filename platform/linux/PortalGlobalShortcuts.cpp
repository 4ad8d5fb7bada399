#include "platform/linux/PortalGlobalShortcuts.h"

#include "platform/linux/PortalShortcutSession.h"
#include "platform/linux/X11GlobalShortcuts.h"

#include <QDBusObjectPath>
#include <QLoggingCategory>

#include <X11/Xlib.h>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(lcPortalShortcuts, "ai.lumavert.mac.shortcuts")

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, QObject* parent)
    : GlobalShortcuts(parent)
    , m_session(new PortalShortcutSession(std::move(bus), QString::fromLatin1(sessionToken), this))
{
    connect(m_session, &PortalShortcutSession::activated, this, &PortalGlobalShortcuts::activated);
    connect(
        m_session, &PortalShortcutSession::deactivated, this, &PortalGlobalShortcuts::deactivated);
    connect(m_session, &PortalShortcutSession::failed, this, [](const QString& detail) {
        qCWarning(lcPortalShortcuts).noquote() << "the portal took no shortcuts:" << detail;
    });
    connect(m_session, &PortalShortcutSession::ready, this, [this] {
        QStringList given;
        const auto& triggers = m_session->triggers();
        for (auto it = triggers.cbegin(); it != triggers.cend(); ++it)
            given << it.key() + QStringLiteral(" → ") + it.value();
        qCInfo(lcPortalShortcuts).noquote() << "portal shortcuts session" << m_session->handle()
                                            << given.join(QStringLiteral(", "));
    });
    // A session the portal closed comes back with the same bindings.
    connect(m_session, &PortalShortcutSession::lost, this, [this] {
        for (auto& [name, binding] : m_bindings)
            binding.down = false;
    });
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &PortalGlobalShortcuts::renew);
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() = default;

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
    if (m_bindings.empty()) {
        m_session->close();
        return;
    }
    QList<PortalShortcutSession::Shortcut> list;
    for (const auto& [name, binding] : m_bindings)
        list.append({ binding.id, name, binding.trigger });
    m_session->open(list);
}

QString PortalGlobalShortcuts::triggerDescription(const QString& name) const
{
    const auto binding = m_bindings.find(name);
    if (binding == m_bindings.end() || m_session->handle().isEmpty())
        return {};
    return m_session->triggers().value(binding->second.id);
}

PortalGlobalShortcuts::Binding* PortalGlobalShortcuts::bindingWithId(
    const QDBusObjectPath& session, const QString& id)
{
    if (!m_session->isOurs(session))
        return nullptr;
    for (auto& [name, binding] : m_bindings)
        if (binding.id == id)
            return &binding;
    return nullptr;
}

void PortalGlobalShortcuts::activated(const QDBusObjectPath& session, const QString& id)
{
    Binding* binding = bindingWithId(session, id);
    // The portal repeats Activated while the keys are held.
    if (!binding || binding->down)
        return;
    binding->down = true;
    notePressKeptFromApplications();
    // Where no release follows, the press is the whole of it.
    if (!m_session->tellsReleases()) {
        const QString told = binding->name;
        emit triggered(told);
    }
}

void PortalGlobalShortcuts::deactivated(const QDBusObjectPath& session, const QString& id)
{
    Binding* binding = bindingWithId(session, id);
    if (!binding || !binding->down)
        return;
    binding->down = false;
    // Where the portal tells no releases, this is the next press, which the session tells as
    // the first one's release.
    if (!m_session->tellsReleases())
        notePressKeptFromApplications();
    // A copy: a receiver may bind again, which can replace this binding.
    const QString told = binding->name;
    emit triggered(told);
}

} // namespace lumavert
