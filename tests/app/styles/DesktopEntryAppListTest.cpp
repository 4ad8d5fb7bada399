#include "app/styles/DesktopEntryAppList.h"
#include "platform/linux/XdgInstalledApplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(DesktopEntryAppListTest, VisibleApplicationsByIdFirstFolderWinning)
{
    QTemporaryDir user;
    QTemporaryDir system;
    write(system.filePath("applications/org.example.Mail.desktop"),
        "[Desktop Entry]\nType=Application\nName=Mail\nName[de]=Post\nIcon=org.example.Mail\n"
        "[Desktop Action New]\nName=New message\n");
    write(system.filePath("icons/hicolor/48x48/apps/org.example.Mail.png"), "png");
    write(system.filePath("applications/kde/konsole.desktop"),
        "[Desktop Entry]\nType=Application\nName=Konsole\nIcon=/nowhere/konsole.png\n");
    write(system.filePath("applications/helper.desktop"),
        "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n");
    write(system.filePath("applications/link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\n");
    write(system.filePath("applications/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Hidden by the user\n");
    // The user's own entry hides the system's one of the same id.
    write(user.filePath("applications/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Hidden by the user\nHidden=true\n");

    const QStringList folders { user.path(), system.path() };
    const DesktopEntryAppList list(
        std::make_shared<XdgInstalledApplications>(folders, QStringLiteral("en_US")), folders);
    const QList<InstalledApp> apps = list.applications();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0], (InstalledApp { "kde-konsole", "Konsole", QString() }))
        << "an icon file that is not there is no icon";
    EXPECT_EQ(apps[1],
        (InstalledApp { "org.example.Mail", "Mail",
            system.filePath("icons/hicolor/48x48/apps/org.example.Mail.png") }));
    EXPECT_TRUE(list.find("org.example.Mail").has_value());
    EXPECT_FALSE(list.find("helper").has_value());
}

} // namespace
} // namespace lumavert
