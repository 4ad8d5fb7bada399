#pragma once

#include "platform/PowerState.h"

#include <QDBusConnection>

#include <memory>

namespace lumavert {

// The lid state from UPower ("LidIsPresent", "LidIsClosed"), else from logind ("LidClosed"),
// both on the system bus; the coming sleep from logind's "PrepareForSleep".
class DBusPowerState final : public PowerState
{
public:
    explicit DBusPowerState(QDBusConnection bus = QDBusConnection::systemBus());
    ~DBusPowerState() override;

    std::optional<bool> lidClosed() override;
    // Subscribes to the signal on the first listener; call on the main thread.
    void addSleepListener(std::function<void()> listener) override;
    void addWakeListener(std::function<void()> listener) override;

private:
    void watchSleep();
    std::optional<QVariant> property(const QString& service, const QString& path,
        const QString& interface, const QString& name) const;

    QDBusConnection m_bus;
    class SleepWatch;
    std::unique_ptr<SleepWatch> m_sleepWatch;
};

} // namespace lumavert
