#include "platform/linux/DBusPowerState.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Stands in for UPower on the session bus.
class FakeUPower : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool LidIsPresent READ lidIsPresent)
    Q_PROPERTY(bool LidIsClosed READ lidIsClosed)

public:
    bool lidIsPresent() const { return present; }
    bool lidIsClosed() const { return closed; }

    bool present = true;
    bool closed = false;
};

TEST(DBusPowerState, ReadsTheLidFromUPower)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus";
    FakeUPower upower;
    ASSERT_TRUE(bus.registerObject(
        "/org/freedesktop/UPower", &upower, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService("org.freedesktop.UPower"));

    DBusPowerState power(bus);
    EXPECT_EQ(power.lidClosed(), false);
    upower.closed = true;
    EXPECT_EQ(power.lidClosed(), true);
    upower.present = false;
    EXPECT_EQ(power.lidClosed(), std::nullopt);

    bus.unregisterService("org.freedesktop.UPower");
    bus.unregisterObject("/org/freedesktop/UPower");
    // Neither service: a machine without a lid.
    EXPECT_EQ(power.lidClosed(), std::nullopt);
}

} // namespace
} // namespace lumavert

#include "DBusPowerStateTest.moc"
