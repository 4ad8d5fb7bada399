#include "platform/linux/PortalDesktopAppearance.h"

#include "platform/linux/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");

// Read answers a variant inside a variant on older portals; ReadOne and the signal, one.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<Color> accentFrom(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double r = -1, g = -1, b = -1;
    argument.beginStructure();
    argument >> r >> g >> b;
    argument.endStructure();
    // Out of range means the user chose no accent.
    for (const double c : { r, g, b }) {
        if (!std::isfinite(c) || c < 0 || c > 1)
            return std::nullopt;
    }
    auto byte = [](double c) { return Color(std::lround(c * 255)); };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    const auto readAll = [this] {
        read(appearance, QStringLiteral("color-scheme"));
        read(appearance, QStringLiteral("accent-color"));
        read(gnomeInterface, QStringLiteral("enable-animations"));
        read(appearance, QStringLiteral("reduced-motion"));
    };
    // Often the application's first portal call, which the host registry must come before.
    const auto registration = DesktopPortal::hostRegistration(m_bus);
    if (!registration) {
        readAll();
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(*registration, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [readAll](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            readAll();
        });
}

void PortalDesktopAppearance::read(const QString& space, const QString& key)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << space << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, space, key](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *done;
            // No portal, or a key it does not know: the fact keeps its default.
            if (reply.isError())
                return;
            apply(space, key, unwrapped(reply.argumentAt(0)));
        });
}

void PortalDesktopAppearance::onSettingChanged(
    const QString& space, const QString& key, const QDBusVariant& value)
{
    apply(space, key, unwrapped(value.variant()));
}

void PortalDesktopAppearance::apply(const QString& space, const QString& key, const QVariant& value)
{
    AppearanceFacts next = m_facts;
    if (space == appearance && key == QLatin1String("color-scheme")) {
        switch (value.toUInt()) {
        case 1:
            next.colorScheme = AppearanceFacts::ColorScheme::dark;
            break;
        case 2:
            next.colorScheme = AppearanceFacts::ColorScheme::light;
            break;
        default:
            next.colorScheme = AppearanceFacts::ColorScheme::noPreference;
        }
    } else if (space == appearance && key == QLatin1String("accent-color")) {
        next.accent = accentFrom(value);
    } else if (space == appearance && key == QLatin1String("reduced-motion")) {
        m_portalMotion = true;
        next.reduceMotion = value.toUInt() == 1;
    } else if (space == gnomeInterface && key == QLatin1String("enable-animations")) {
        if (!m_portalMotion && value.userType() == QMetaType::Bool)
            next.reduceMotion = !value.toBool();
    } else {
        return;
    }
    if (next == m_facts)
        return;
    m_facts = next;
    emit changed();
}

} // namespace lumavert
