#include "app/ui/AppIcons.h"
#include "app/styles/InstalledAppList.h"
#include "app/styles/StylesModel.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/XdgInstalledApplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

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

TEST(AppIconsTest, TheBiggestIconOfTheFirstFolderThatHasOne)
{
    QTemporaryDir user;
    QTemporaryDir system;
    write(system.filePath("icons/hicolor/48x48/apps/mail.png"), "png");
    write(system.filePath("icons/hicolor/scalable/apps/mail.svg"), "svg");
    write(user.filePath("icons/hicolor/32x32/apps/mail.png"), "png");
    write(system.filePath("icons/hicolor/64x64/apps/chat.png"), "png");
    write(system.filePath("pixmaps/old.xpm"), "xpm");
    write(system.filePath("pixmaps/legacy.png"), "png");
    write(system.filePath("absolute.png"), "png");
    const QStringList folders { user.path(), system.path() };
    struct Case
    {
        QString icon;
        QString file;
    };
    const Case cases[] = {
        { "mail", user.filePath("icons/hicolor/32x32/apps/mail.png") },
        { "chat", system.filePath("icons/hicolor/64x64/apps/chat.png") },
        { "legacy", system.filePath("pixmaps/legacy.png") },
        // Formats the page cannot draw are no icon.
        { "old", {} },
        { system.filePath("absolute.png"), system.filePath("absolute.png") },
        { "/nowhere/konsole.png", {} },
        { "missing", {} },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppIcons::file(c.icon, folders), c.file) << c.icon.toStdString();
    QTemporaryDir other;
    write(other.filePath("icons/hicolor/scalable/apps/mail.svg"), "svg");
    EXPECT_EQ(AppIcons::file("mail", { other.path() }),
        other.filePath("icons/hicolor/scalable/apps/mail.svg"))
        << "scalable comes before every size";
}

// The styles page's chooser lists what the installed-applications seam reads from the desktop
// entries, with each entry's icon as an image file.
TEST(AppIconsTest, TheAddChooserListsTheDesktopEntriesWithTheirIcons)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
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
    write(system.filePath("applications/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Hidden by the user\n");
    write(user.filePath("applications/hidden.desktop"),
        "[Desktop Entry]\nType=Application\nName=Hidden by the user\nHidden=true\n");

    const QStringList folders { user.path(), system.path() };
    StylesModel model(
        std::make_shared<XdgInstalledApplications>(folders, QStringLiteral("en_US")), {}, folders);
    model.load();
    const InstalledAppList& apps = *model.addableApps();
    ASSERT_EQ(apps.rowCount(), 2);
    const auto field = [&](int row, InstalledAppList::Role role) {
        return apps.data(apps.index(row), role).toString();
    };
    EXPECT_EQ(field(0, InstalledAppList::AppIdRole), "kde-konsole");
    EXPECT_EQ(field(0, InstalledAppList::NameRole), "Konsole");
    EXPECT_EQ(field(0, InstalledAppList::IconRole), QString())
        << "an icon that is not there is none";
    EXPECT_EQ(field(1, InstalledAppList::AppIdRole), "org.example.Mail");
    EXPECT_EQ(field(1, InstalledAppList::NameRole), "Mail");
    EXPECT_EQ(field(1, InstalledAppList::IconRole),
        QUrl::fromLocalFile(system.filePath("icons/hicolor/48x48/apps/org.example.Mail.png"))
            .toString());
    UserDefaultsBackend::install(nullptr);
}

} // namespace
} // namespace lumavert
