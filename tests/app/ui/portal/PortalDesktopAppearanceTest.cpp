#include "platform/linux/PortalDesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct Rgb
{
    double r, g, b;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Rgb& rgb)
{
    argument.beginStructure();
    argument << rgb.r << rgb.g << rgb.b;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Rgb& rgb)
{
    argument.beginStructure();
    argument >> rgb.r >> rgb.g >> rgb.b;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace lumavert

Q_DECLARE_METATYPE(lumavert::Rgb)

namespace lumavert {
namespace {

// The settings interface of the desktop portal, answering Read like older portals do (a variant
// inside a variant) from a table the test fills.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QPair<QString, QString>, QVariant> values;
    QDBusConnection* bus = nullptr;

public slots:
    QDBusVariant Read(const QString& space, const QString& key, const QDBusMessage& message)
    {
        const auto found = values.find({ space, key });
        if (found == values.end()) {
            sendError(message);
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }

signals:
    void SettingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    void sendError(const QDBusMessage& message)
    {
        message.setDelayedReply(true);
        bus->send(message.createErrorReply(
            QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("not found")));
    }
};

class PortalAppearance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        qDBusRegisterMetaType<Rgb>();
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
        portal.bus = server.get();
        ASSERT_TRUE(server->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(server->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
            &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    }
    void TearDown() override
    {
        if (!server)
            return;
        server->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        server->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    void set(const char* space, const char* key, const QVariant& value)
    {
        portal.values[{ QString::fromLatin1(space), QString::fromLatin1(key) }] = value;
    }
    void announce(const char* space, const char* key, const QVariant& value)
    {
        set(space, key, value);
        emit portal.SettingChanged(
            QString::fromLatin1(space), QString::fromLatin1(key), QDBusVariant(value));
    }

    FakePortal portal;
    std::unique_ptr<QDBusConnection> server;
};

TEST_F(PortalAppearance, ReadsTheSettingsAtStart)
{
    set("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(uint(1)));
    set("org.freedesktop.appearance", "accent-color", QVariant::fromValue(Rgb { 1.0, 0.2, 0.0 }));
    set("org.gnome.desktop.interface", "enable-animations", false);
    PortalDesktopAppearance appearance;
    QTRY_VERIFY(appearance.facts().reduceMotion);
    QTRY_COMPARE(appearance.facts().colorScheme, AppearanceFacts::ColorScheme::dark);
    QTRY_VERIFY(appearance.facts().accent.has_value());
    EXPECT_EQ(*appearance.facts().accent, 0xFF3300u);
    EXPECT_FALSE(appearance.facts().reduceTransparency);
}

TEST_F(PortalAppearance, FollowsChangesAndDropsAnUnsetAccent)
{
    set("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(uint(0)));
    PortalDesktopAppearance appearance;
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    announce("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(uint(2)));
    QTRY_COMPARE(appearance.facts().colorScheme, AppearanceFacts::ColorScheme::light);
    announce(
        "org.freedesktop.appearance", "accent-color", QVariant::fromValue(Rgb { 0.0, 0.5, 1.0 }));
    QTRY_VERIFY(appearance.facts().accent.has_value());
    EXPECT_EQ(*appearance.facts().accent, 0x0080FFu);
    // Out of range means no accent chosen.
    announce("org.freedesktop.appearance", "accent-color", QVariant::fromValue(Rgb { -1, -1, -1 }));
    QTRY_VERIFY(!appearance.facts().accent.has_value());
    // Settings of other namespaces are not ours.
    const int before = changed.count();
    announce("org.example.other", "color-scheme", QVariant::fromValue(uint(1)));
    announce("org.freedesktop.appearance", "reduced-motion", QVariant::fromValue(uint(1)));
    QTRY_VERIFY(appearance.facts().reduceMotion);
    EXPECT_EQ(changed.count(), before + 1);
    EXPECT_EQ(appearance.facts().colorScheme, AppearanceFacts::ColorScheme::light);
}

TEST_F(PortalAppearance, PortalMotionSettingWinsOverGnome)
{
    set("org.freedesktop.appearance", "reduced-motion", QVariant::fromValue(uint(0)));
    set("org.gnome.desktop.interface", "enable-animations", false);
    PortalDesktopAppearance appearance;
    QTest::qWait(300);
    EXPECT_FALSE(appearance.facts().reduceMotion);
}

TEST(PortalAbsent, NoPortalMeansNoPreference)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.portal.Desktop")));
    PortalDesktopAppearance appearance;
    QTest::qWait(300);
    EXPECT_EQ(appearance.facts(), AppearanceFacts {});
}

} // namespace
} // namespace lumavert

#include "PortalDesktopAppearanceTest.moc"
