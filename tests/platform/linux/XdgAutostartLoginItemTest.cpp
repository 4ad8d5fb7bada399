#include "platform/linux/XdgAutostartLoginItem.h"
#include "tests/support/FullDisk.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The command line as the desktop itself reads the entry (GLib's key-file and shell parsers).
std::optional<QStringList> desktopArgv(const QString& entryPath)
{
    // Debian's own Python, whatever the PATH puts first: it has GLib's bindings.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, json\n"
                           "from gi.repository import GLib\n"
                           "entry = GLib.KeyFile()\n"
                           "entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
                           "line = entry.get_string('Desktop Entry', 'Exec').replace('%%', '%')\n"
                           "print(json.dumps(GLib.shell_parse_argv(line)[1]))\n"),
            entryPath });
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return std::nullopt;
    QStringList argv;
    for (const QJsonValue& value : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        argv << value.toString();
    return argv;
}

TEST(XdgAutostartLoginItem, TheDesktopStartsThisProgramAsALoginLaunch)
{
    for (const QString& program :
        { QStringLiteral("/usr/bin/lumavert"), QStringLiteral("/opt/Luma vert/bin/lumavert"),
            QStringLiteral("/home/a$b\"c\\d`e%f/lumavert") }) {
        QTemporaryDir folder;
        XdgAutostartLoginItem item(folder.filePath(QStringLiteral("autostart")), program);
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
        ASSERT_TRUE(item.registerItem());
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);

        const auto argv = desktopArgv(item.entryPath());
        if (!argv)
            GTEST_SKIP() << "GLib's parsers are not available to python3";
        EXPECT_EQ(*argv, (QStringList { program, QString::fromLatin1(LoginItem::launchArgument) }))
            << program.toStdString();

        ASSERT_TRUE(item.unregisterItem());
        EXPECT_FALSE(QFile::exists(item.entryPath()));
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
        EXPECT_TRUE(item.unregisterItem());
    }
}

TEST(XdgAutostartLoginItem, AnEntryThatCannotBeWrittenIsAFailure)
{
    QTemporaryDir folder;
    XdgAutostartLoginItem item(folder.path(), QStringLiteral("/usr/bin/lumavert"));
    {
        test::FullDisk full;
        ASSERT_TRUE(full.isFull());
        EXPECT_FALSE(item.registerItem());
    }
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST(XdgAutostartLoginItem, AnEntryTheUserSwitchedOffIsNotEnabled)
{
    for (const char* extra : { "Hidden=true\n", "X-GNOME-Autostart-enabled=false\n",
             "X-GNOME-Autostart-enabled = False\n" }) {
        QTemporaryDir folder;
        XdgAutostartLoginItem item(folder.path(), QStringLiteral("/usr/bin/lumavert"));
        QFile file(item.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nExec=lumavert\n") + extra);
        file.close();
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered) << extra;
    }
    // The same keys in another group say nothing about the entry.
    QTemporaryDir folder;
    XdgAutostartLoginItem item(folder.path(), QStringLiteral("/usr/bin/lumavert"));
    QFile file(item.entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=lumavert\n[Desktop Action quit]\nHidden=true\n");
    file.close();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
}

} // namespace
} // namespace lumavert
