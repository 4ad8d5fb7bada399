#pragma once

#include "platform/PowerState.h"

#include <QDBusConnection>

#include <memory>

namespace lumavert {

// The lid state from UPower ("LidIsPresent", "LidIsClosed"), else from logind ("LidClosed"),
// both on the system bus; the coming sleep from logind's "PrepareForSleep".
class DBusPowerState final : public PowerState
{
    Q_OBJECT
public:
    explicit DBusPowerState(QDBusConnection bus = QDBusConnection::systemBus());
    ~DBusPowerState() override;

    std::optional<bool> lidClosed() override;

protected:
    // Subscribes to logind's signal on the first connection; connect on the main thread.
    void connectNotify(const QMetaMethod& signal) override;

private slots:
    // QtDBus delivers signals only to slots.
    void prepareForSleep(bool starting);

private:
    void watchSleep();
    std::optional<QVariant> property(const QString& service, const QString& path,
        const QString& interface, const QString& name) const;

    QDBusConnection m_bus;
    bool m_watching = false;
};

} // namespace lumavert
