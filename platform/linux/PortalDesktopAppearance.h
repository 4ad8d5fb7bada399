#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace lumavert {

// The desktop portal's settings: org.freedesktop.appearance "color-scheme", "accent-color" and
// "reduced-motion", and GNOME's "enable-animations" where the portal has no motion setting.
// Read once at start (without blocking) and followed through SettingChanged.
class PortalDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT
public:
    explicit PortalDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus());

    AppearanceFacts facts() const override { return m_facts; }

private slots:
    void onSettingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& space, const QString& key);
    void apply(const QString& space, const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    AppearanceFacts m_facts;
    // The portal's own motion setting wins over GNOME's once it has answered.
    bool m_portalMotion = false;
};

} // namespace lumavert
