#include "app/ui/AppIconProvider.h"
#include "app/ui/UiModule.h"
#include "platform/linux/XdgInstalledApplications.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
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

void writeImage(const QString& path, QColor color)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path));
}

void writeEntry(const QString& folder, const QString& id, const QString& icon)
{
    write(folder + "/applications/" + id + ".desktop",
        ("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=true\nIcon=" + icon + "\n")
            .toUtf8());
}

class AppIconProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeImage(theme.filePath("icons/hicolor/48x48/apps/mail.png"), Qt::red);
        writeImage(theme.filePath("elsewhere/chat.xpm"), Qt::blue);
        write(theme.filePath("elsewhere/notes.txt"), "not an image");
        writeEntry(theme.path(), "org.example.Mail", "mail");
        writeEntry(theme.path(), "org.example.Chat", theme.filePath("elsewhere/chat.xpm"));
        writeEntry(theme.path(), "org.example.Notes", theme.filePath("elsewhere/notes.txt"));
        writeEntry(theme.path(), "org.example.Bare", "no-such-icon");
    }
    std::shared_ptr<InstalledApplications> applications()
    {
        return std::make_shared<XdgInstalledApplications>(QStringList { theme.path() });
    }

    QTemporaryDir theme;
};

TEST_F(AppIconProviderTest, LooksUpByDesktopIdInTheApplicationsFolders)
{
    AppIconProvider provider(applications(), { theme.path() });
    struct Case
    {
        const char* id;
        bool found;
    };
    const Case cases[] = {
        { "org.example.Mail", true },
        { "org.example.Mail.desktop", true },
        // An absolute image path is taken, any other file not.
        { "org.example.Chat", true },
        { "org.example.Notes", false },
        { "org.example.Bare", false },
        { "org.example.Missing", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(!provider.icon(QString::fromLatin1(c.id)).isNull(), c.found) << c.id;
    EXPECT_EQ(provider.icon("org.example.Mail").pixelColor(8, 8), QColor(Qt::red));
}

TEST_F(AppIconProviderTest, AnIdNeverNamesAPath)
{
    AppIconProvider provider(applications(), { theme.path() });
    for (const char* id : { "", "../org.example.Mail", "a/org.example.Mail", "..", ".",
             "org.example.Mail/../x", "org example", "~mail" }) {
        EXPECT_FALSE(AppIconProvider::isValidId(QString::fromLatin1(id))) << id;
        EXPECT_TRUE(provider.icon(QString::fromLatin1(id)).isNull()) << id;
    }
    EXPECT_EQ(provider.lookups(), 0);
}

TEST_F(AppIconProviderTest, FoundIconsAreKeptAndUnknownOnesAskedAgain)
{
    AppIconProvider provider(applications(), { theme.path() });
    QSize size;
    for (const QSize requested : { QSize(16, 16), QSize(64, 64), QSize(30, 30) }) {
        const QImage image = provider.requestImage("org.example.Mail", &size, requested);
        EXPECT_EQ(image.size(), requested);
        EXPECT_EQ(size, requested);
    }
    EXPECT_EQ(provider.lookups(), 1);
    provider.icon("org.example.Missing");
    provider.icon("org.example.Missing");
    EXPECT_EQ(provider.lookups(), 3);
}

TEST_F(AppIconProviderTest, TheViewShowsAPlaceholderAndNamesAnUnknownApp)
{
    InstalledApplications::install(applications());
    QmlHarness h = makeHarness();
    QQuickItem* root
        = h.load("import QtQuick\nimport Lumavert.Ui\n"
                 "Row {\n"
                 " AppIcon { objectName: 'none'; size: 24 }\n"
                 " AppIcon { objectName: 'named'; size: 24; appId: 'org.example.Missing';"
                 " name: 'Mail' }\n"
                 " AppIcon { objectName: 'zero'; size: 0; appId: 'org.example.Mail' }\n"
                 "}\n");
    ASSERT_TRUE(root);
    QQuickItem* none = h.find("none");
    ASSERT_TRUE(none);
    EXPECT_TRUE(h.findIn(none, "appIconPlaceholder")->isVisible());
    const auto spoken = [](QQuickItem* item) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken(none), QString("Unknown app"));
    QQuickItem* named = h.find("named");
    EXPECT_TRUE(h.findIn(named, "appIconPlaceholder")->isVisible());
    EXPECT_EQ(spoken(named), QString("Mail"));
    QQuickItem* zero = h.find("zero");
    EXPECT_FALSE(zero->isVisible());
    EXPECT_EQ(zero->width(), 0);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
    InstalledApplications::install(nullptr);
}

} // namespace
} // namespace lumavert
