#include "platform/linux/DBusPowerState.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>

#include "tests/support/TestSupport.h"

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

TEST(DBusPowerState, TellsOfTheComingSleepButNotOfTheWakeUp)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    // logind speaks from a connection of its own, as on a real bus.
    QDBusConnection logind
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));

    DBusPowerState power(QDBusConnection::sessionBus());
    int sleeps = 0;
    int others = 0;
    QObject::connect(&power, &PowerState::aboutToSleep, [&] { ++sleeps; });
    QObject::connect(&power, &PowerState::aboutToSleep, [&] { ++others; });
    auto announce = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << starting;
        ASSERT_TRUE(logind.send(signal));
    };

    announce(false);
    announce(true);
    test::spinUntil([&] { return sleeps > 0; }, 3000);
    // The wake-up went first, so a count of one shows it was passed over.
    announce(false);
    test::spinUntil([] { return false; }, 200);
    EXPECT_EQ(sleeps, 1);
    EXPECT_EQ(others, 1);

    logind.unregisterService("org.freedesktop.login1");
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

TEST(DBusPowerState, TellsOfTheWakeUpOnlyToWakeListeners)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QDBusConnection logind
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));

    DBusPowerState power(QDBusConnection::sessionBus());
    int sleeps = 0;
    int wakes = 0;
    QObject::connect(&power, &PowerState::aboutToSleep, [&] { ++sleeps; });
    QObject::connect(&power, &PowerState::wokeUp, [&] { ++wakes; });
    auto announce = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << starting;
        ASSERT_TRUE(logind.send(signal));
    };

    announce(true);
    announce(false);
    test::spinUntil([&] { return wakes > 0; }, 3000);
    EXPECT_EQ(sleeps, 1);
    EXPECT_EQ(wakes, 1);

    logind.unregisterService("org.freedesktop.login1");
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

} // namespace
} // namespace lumavert

#include "DBusPowerStateTest.moc"
