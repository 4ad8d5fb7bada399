#include "platform/linux/AtspiWorkspace.h"

#include "platform/linux/ProcessNaming.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct UnitCase
{
    const char* name;
    QByteArray cgroup;
    QStringList ids;
};

class ControlGroupCase : public testing::TestWithParam<UnitCase>
{
};

TEST_P(ControlGroupCase, NamesTheDesktopFileOfTheApplicationsUnit)
{
    EXPECT_EQ(ProcessNaming::idsOfControlGroup(GetParam().cgroup), GetParam().ids);
}

const QByteArray userSlice = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";

INSTANTIATE_TEST_SUITE_P(Units, ControlGroupCase,
    testing::Values(
        // Plasma starts a scope named after the desktop file, a number after it.
        UnitCase { "plasmaScope", userSlice + "app-org.kde.kwrite-8c1e0a3f.scope\n",
            { "org.kde.kwrite" } },
        // GNOME names itself as the launcher, before the id.
        UnitCase { "gnomeScope", userSlice + "app-gnome-org.gnome.TextEditor-2231.scope\n",
            { "gnome-org.gnome.TextEditor", "org.gnome.TextEditor" } },
        // A service's instance follows an @; the id's own dashes are escaped.
        UnitCase { "serviceWithEscapedDash",
            userSlice + "app-gnome-gnome\\x2dterminal\\x2dserver@7b2f.service\n",
            { "gnome-gnome-terminal-server", "gnome-terminal-server" } },
        // A launcher that leaves the dashes as they are: the whole name is tried first.
        UnitCase {
            "unescapedDash", userSlice + "app-firefox-esr-4411.scope\n", { "firefox-esr", "esr" } },
        // cgroup v1 lists each hierarchy; the systemd one holds the unit.
        UnitCase { "hierarchiesOfV1",
            "12:cpu:/\n1:name=systemd:/user.slice/user-1000.slice/app-flatpak-org.gimp.GIMP-"
            "99.scope\n",
            { "flatpak-org.gimp.GIMP", "org.gimp.GIMP" } },
        // Not an application's: a login session, the system, a unit without its number.
        UnitCase { "loginSession", "0::/user.slice/user-1000.slice/session-3.scope\n", {} },
        UnitCase { "rootGroup", "0::/\n", {} },
        UnitCase { "scopeWithoutNumber", userSlice + "app-.scope\n", {} },
        UnitCase { "nothingRead", "", {} }),
    [](const testing::TestParamInfo<UnitCase>& test) { return test.param.name; });

TEST(ProcessNamingExec, FindsTheProgramAnExecLineRuns)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "gedit %U", "gedit" },
        { "/usr/bin/gnome-text-editor --new-window %U", "gnome-text-editor" },
        { "env GDK_BACKEND=x11 -u FOO /usr/bin/mousepad %F", "mousepad" },
        { "\"/opt/My Editor/editor\" --flag", "editor" },
        { "  kwrite  ", "kwrite" },
        { "%U", "" },
        { "", "" },
        { "env A=1", "" },
    };
    for (const auto& [exec, program] : cases)
        EXPECT_EQ(ProcessNaming::programOfExec(exec), program) << exec.toStdString();
}

// A native Wayland window names no class and its launcher may have said nothing: the desktop
// file whose Exec runs the process's program names it.
TEST(ProcessNamingProcess, AProcessWithoutWindowIsNamedByTheDesktopFileRunningIt)
{
    // The session's data folder is its own.
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile entry(folder + QStringLiteral("/org.example.Sleeper.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Sleeper\nExec=/bin/sleep 30\n");
    entry.close();

    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(sleeper.waitForStarted());
    const auto pid = qint32(sleeper.processId());
    EXPECT_EQ(ProcessNaming::ofProcess(pid),
        (ProcessNaming::Naming {
            QStringLiteral("org.example.Sleeper"), QStringLiteral("Sleeper") }));
    // A name it goes by that is a desktop file's id wins over the program.
    QFile named(folder + QStringLiteral("/sleepy.desktop"));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write("[Desktop Entry]\nType=Application\nName=Sleepy\nExec=other\n");
    named.close();
    EXPECT_EQ(ProcessNaming::ofProcess(pid, { QStringLiteral("sleepy") }),
        (ProcessNaming::Naming { QStringLiteral("sleepy"), QStringLiteral("Sleepy") }));
    // Nothing known once the entries are gone: the name it goes by, else the program.
    QFile::remove(entry.fileName());
    QFile::remove(named.fileName());
    EXPECT_EQ(ProcessNaming::ofProcess(pid, { QStringLiteral("nap_helper.py") }).id,
        QStringLiteral("nap_helper.py"));
    EXPECT_EQ(ProcessNaming::ofProcess(pid).id, QStringLiteral("sleep"));
    sleeper.kill();
    sleeper.waitForFinished();
}

// Wayland windows are on no X server: only the AT-SPI frame that says it is active tells which
// application is in front. Each toolkit says it its own way (GTK through the state, Qt through
// window events).
TEST(AtspiWorkspaceFrontmost, TheActiveFrameNamesTheFrontApplicationAndItsChanges)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    AtspiWorkspace workspace(nullptr);
    ASSERT_TRUE(workspace.isConnected());
    int changes = 0;
    QObject::connect(&workspace, &Workspace::frontmostChanged, [&] { ++changes; });
    test::DesktopField gtk(test::DesktopField::Kind::gtk);
    test::DesktopField qt(test::DesktopField::Kind::qtWidgets);
    ASSERT_TRUE(gtk.isReady());
    ASSERT_TRUE(qt.isReady());
    for (test::DesktopField* field : { &gtk, &qt, &gtk }) {
        SCOPED_TRACE(field == &gtk ? "GTK 3 window" : "Qt 6 window");
        const int before = changes;
        ASSERT_TRUE(field->focus());
        const auto pid = qint32(field->pid());
        std::optional<Workspace::RunningApplication> front;
        EXPECT_TRUE(test::spinUntil(
            [&] {
                front = workspace.frontmostApplication();
                return front && front->processIdentifier == pid;
            },
            10000))
            << (front ? front->processIdentifier : 0) << " instead of " << pid;
        EXPECT_FALSE(front->bundleIdentifier.isEmpty());
        EXPECT_TRUE(workspace.frontmostWindowUnplaced());
        EXPECT_TRUE(test::spinUntil([&] { return changes > before; }, 5000));
        EXPECT_EQ(workspace.runningApplication(pid), front);
    }
    EXPECT_EQ(workspace.windowTitle(workspace.frontmostApplication()->bundleIdentifier),
        QStringLiteral("lumavert test field"));
}

// An accessible application of this very process on the AT-SPI bus, as Qt's own is: it answers
// on the thread that asks the workspace, so it counts what it is asked and refuses it.
class OwnApplication final : public QDBusVirtualObject
{
public:
    static constexpr const char* connectionName = "lumavert-test-own-application";

    OwnApplication()
        : m_bus(QDBusConnection::connectToBus(
            AtspiBus::addressFromSession(), QLatin1String(connectionName)))
    {
        if (!m_bus.isConnected()
            || !m_bus.registerVirtualObject(
                QStringLiteral("/org/a11y/atspi/accessible"), this, QDBusConnection::SubPath))
            return;
        // How a toolkit joins the bus: the registry lists it among its applications.
        QDBusMessage embed = QDBusMessage::createMethodCall(Atspi::registryService, Atspi::rootPath,
            QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
        QDBusArgument socket;
        socket.beginStructure();
        socket << m_bus.baseService() << QDBusObjectPath(Atspi::rootPath);
        socket.endStructure();
        embed << QVariant::fromValue(socket);
        m_embedded = m_bus.call(embed, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }
    ~OwnApplication() override
    {
        m_bus.unregisterObject(QStringLiteral("/org/a11y/atspi/accessible"));
        QDBusConnection::disconnectFromBus(QLatin1String(connectionName));
    }

    bool isEmbedded() const { return m_embedded; }
    int asked() const { return m_asked.load(); }
    // Tells the bus that one of its windows became active or stopped being so, as Qt does.
    void setActive(bool active)
    {
        m_bus.send(QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/1"),
            QStringLiteral("org.a11y.atspi.Event.Window"),
            active ? QStringLiteral("Activate") : QStringLiteral("Deactivate")));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The registry gives a joining application its id; only questions are counted.
        const bool registryNaming = message.member() == QLatin1String("Set");
        if (!registryNaming
            && (message.interface().startsWith(QLatin1String("org.a11y.atspi"))
                || message.interface() == QLatin1String("org.freedesktop.DBus.Properties")))
            ++m_asked;
        connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no")));
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_embedded = false;
    std::atomic<int> m_asked { 0 };
};

// This process's own accessible applications answer on its main thread, the one that asks: a
// question to them waits out its time-out and holds every look meanwhile. They are never asked;
// their windows' own events tell when one is in front.
TEST(AtspiWorkspaceFrontmost, NeverAsksThisProcessOverTheBus)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    AtspiWorkspace workspace(nullptr);
    ASSERT_TRUE(workspace.isConnected());
    OwnApplication own;
    ASSERT_TRUE(own.isEmbedded());
    test::DesktopField gtk(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(gtk.isReady());
    ASSERT_TRUE(gtk.focus());
    const auto gtkPid = qint32(gtk.pid());
    const auto ownPid = qint32(QCoreApplication::applicationPid());
    const auto frontPid = [&] {
        const auto front = workspace.frontmostApplication();
        return front ? front->processIdentifier : 0;
    };
    EXPECT_TRUE(test::spinUntil([&] { return frontPid() == gtkPid; }, 10000));

    own.setActive(true);
    EXPECT_TRUE(test::spinUntil([&] { return frontPid() == ownPid; }, 5000));
    own.setActive(false);
    EXPECT_TRUE(test::spinUntil([&] { return frontPid() == gtkPid; }, 5000));
    // A question sent meanwhile arrives once the loop runs again.
    test::spinUntil([&] { return own.asked() > 0; }, 1000);
    EXPECT_EQ(own.asked(), 0);
}

} // namespace
} // namespace lumavert
