#pragma once

#include "platform/PowerState.h"

#include <QDBusConnection>

namespace lumavert {

// The lid state from UPower ("LidIsPresent", "LidIsClosed"), else from logind ("LidClosed"),
// both on the system bus.
class DBusPowerState final : public PowerState
{
public:
    explicit DBusPowerState(QDBusConnection bus = QDBusConnection::systemBus());

    std::optional<bool> lidClosed() override;

private:
    std::optional<QVariant> property(const QString& service, const QString& path,
        const QString& interface, const QString& name) const;

    QDBusConnection m_bus;
};

} // namespace lumavert
