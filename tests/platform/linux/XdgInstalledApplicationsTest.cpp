#include "platform/linux/XdgInstalledApplications.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace lumavert {
namespace {

using Application = InstalledApplications::Application;

class XdgInstalledApplicationsTest : public ::testing::Test
{
protected:
    // Writes an entry at `relative` under the folder's "applications".
    void write(const QString& folder, const QString& relative, const QByteArray& text)
    {
        const QString path = root.filePath(folder + QStringLiteral("/applications/") + relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QString folder(const QString& name) const { return root.filePath(name); }

    QTemporaryDir root;
};

TEST_F(XdgInstalledApplicationsTest, EarlierFoldersWinAndHiddenEntriesDeleteTheId)
{
    write("home", "org.gnome.TextEditor.desktop",
        "[Desktop Entry]\nType=Application\nName=My Editor\nIcon=/home/me/editor.png\n");
    write("system", "org.gnome.TextEditor.desktop",
        "[Desktop Entry]\nType=Application\nName=Text Editor\nIcon=org.gnome.TextEditor\n");
    write("home", "org.mozilla.firefox.desktop", "[Desktop Entry]\nHidden=true\n");
    write("system", "org.mozilla.firefox.desktop",
        "[Desktop Entry]\nType=Application\nName=Firefox\nIcon=firefox\n");
    write("flatpak", "com.slack.Slack.desktop",
        "[Desktop Entry]\nType=Application\nName=Slack\nIcon=com.slack.Slack\n");
    XdgInstalledApplications apps({ folder("home"), folder("system"), folder("flatpak") }, "C");

    EXPECT_EQ(apps.applications(),
        (std::vector<Application> { { "org.gnome.TextEditor", "My Editor", "/home/me/editor.png" },
            { "com.slack.Slack", "Slack", "com.slack.Slack" } }));
    EXPECT_EQ(apps.application("org.mozilla.firefox"), std::nullopt);
}

// What the desktop's menus would not show stays out of the list; a NoDisplay entry still
// names its application when asked by id.
TEST_F(XdgInstalledApplicationsTest, OnlyMenuApplicationsAreListed)
{
    write("a", "b.desktop", "[Desktop Entry]\nType=Application\nName=Beta\n");
    write("a", "link.desktop", "[Desktop Entry]\nType=Link\nName=A link\nURL=https://x\n");
    write("a", "nameless.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    write(
        "a", "helper.desktop", "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n");
    write("a", "notes.txt", "[Desktop Entry]\nType=Application\nName=Not an entry\n");
    write("a", "kde/org.kde.kate.desktop", "[Desktop Entry]\nType=Application\nName=alpha\n");
    write("a", "broken.desktop", "Type=Application\nName=No group\n");
    XdgInstalledApplications apps({ folder("a") }, "C");

    EXPECT_EQ(apps.applications(),
        (std::vector<Application> { { "kde-org.kde.kate", "alpha", "" }, { "b", "Beta", "" } }));
    EXPECT_EQ(apps.application("helper"), (Application { "helper", "Helper", "" }));
    EXPECT_EQ(apps.application("link"), std::nullopt);
}

TEST_F(XdgInstalledApplicationsTest, NamesFollowTheLocaleAndUnescape)
{
    write("a", "x.desktop",
        "[Desktop Entry]\n# a comment\nType=Application\nName=Files\nName[de]=Dateien\n"
        "Name[de_AT]=Dateien (AT)\nName[sr@latin]=Datoteke\nIcon=folder\\sblue\n"
        "[Desktop Action new]\nName=New Window\n");
    struct Case
    {
        const char* locale;
        const char* name;
    };
    for (const Case& c : { Case { "de_DE", "Dateien" }, Case { "de_AT.UTF-8", "Dateien (AT)" },
             Case { "sr_RS@latin", "Datoteke" }, Case { "fr_FR", "Files" },
             Case { "C", "Files" } }) {
        SCOPED_TRACE(c.locale);
        XdgInstalledApplications apps({ folder("a") }, c.locale);
        EXPECT_EQ(apps.application("x"), (Application { "x", c.name, "folder blue" }));
    }
}

TEST_F(XdgInstalledApplicationsTest, AnEntryAddedLaterIsFound)
{
    write("a", "one.desktop", "[Desktop Entry]\nType=Application\nName=One\n");
    XdgInstalledApplications apps({ folder("a") }, "C");
    ASSERT_EQ(apps.applications().size(), 1u);
    write("a", "two.desktop", "[Desktop Entry]\nType=Application\nName=Two\n");
    // Folder times have a coarse grain on some file systems.
    const timespec later[2] = { { 0, UTIME_OMIT }, { time(nullptr) + 5, 0 } };
    ASSERT_EQ(
        utimensat(AT_FDCWD, QFile::encodeName(folder("a") + "/applications").constData(), later, 0),
        0);
    EXPECT_EQ(apps.applications().size(), 2u);
}

TEST(XdgInstalledApplicationsDefaults, DataHomeFirstThenDataDirsThenFlatpak)
{
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/opt/share:/usr/share/:/var/lib/flatpak/exports/share");
    const QStringList folders = XdgInstalledApplications::defaultDataFolders();
    qputenv("XDG_DATA_DIRS", saved);
    ASSERT_GE(folders.size(), 5);
    EXPECT_EQ(folders.at(0),
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_EQ(folders.mid(1),
        (QStringList { "/opt/share", "/usr/share", "/var/lib/flatpak/exports/share",
            QDir::homePath() + "/.local/share/flatpak/exports/share" }));
}

} // namespace
} // namespace lumavert
