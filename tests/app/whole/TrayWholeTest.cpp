#include "app/writing/lens/LensOverlayWindow.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

using TrayWholeTest = WholeAppTest;

bool windowMapped(const QString& title)
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") });
    if (!tree.waitForFinished(10000))
        return false;
    return QString::fromUtf8(tree.readAllStandardOutput()).contains(u'"' + title + u'"');
}

// The panel starts after the application, as at an ordinary login: the item registers then,
// with a mark the panel can recolour and a menu of what is built.
TEST_F(TrayWholeTest, APanelStartingAfterTheApplicationShowsItsItem)
{
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    ASSERT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        << "the status item never registered:\n"
        << app->log().toStdString();
    const QString item = watcher.items().last();
    EXPECT_EQ(watcher.itemProperty(item, QStringLiteral("IconName")).toString(),
        QStringLiteral("ai.lumavert.mac-symbolic"));

    const auto labels = watcher.menuLabels(item);
    ASSERT_TRUE(labels);
    const QString all = labels->join(QStringLiteral(" | "));
    for (const char* shown : { "Start hands-free dictation", "Writing tools",
             "Read text on screen…", "New draft", "Quick draft", "Take meeting notes",
             "Transcribe audio or video…", "Open Lumavert", "Dictation history", "Settings…",
             "Microphone", "Pause Lumavert", "About Lumavert", "Quit Lumavert" })
        EXPECT_TRUE(labels->contains(QString::fromUtf8(shown)))
            << shown << " in " << all.toStdString();
    // With updates off there is nothing behind it.
    EXPECT_FALSE(labels->contains(QStringLiteral("Check for updates…"))) << all.toStdString();

    // The screen reader's item reaches the text lens: its overlay goes up.
    ASSERT_TRUE(watcher.click(item, QStringLiteral("Read text on screen…")));
    EXPECT_TRUE(spinUntil([] { return windowMapped(LensOverlayWindow::accessibleLabel); }, 15000))
        << app->log().toStdString();
    // The quick draft's item brings up its panel.
    ASSERT_TRUE(watcher.click(item, QStringLiteral("Quick draft")));
    EXPECT_TRUE(spinUntil([] { return windowMapped(QStringLiteral("Quick draft")); }, 15000))
        << app->log().toStdString();

    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// The watcher is there first and its panel registers later, as some panels start.
TEST_F(TrayWholeTest, APanelRegisteringWithItsWatcherLaterShowsTheItem)
{
    StatusWatcherService watcher(false);
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    spinUntil([] { return false; }, 1000);
    EXPECT_TRUE(watcher.items().isEmpty()) << "registered before any panel could show it";
    watcher.registerHost();
    EXPECT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        << "the status item never registered:\n"
        << app->log().toStdString();
    EXPECT_TRUE(app->quit());
}

// Xvfb's screen is 800 pixels high, as a small laptop's is.
int screenHeight()
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), { QStringLiteral("-root") });
    info.waitForFinished(10000);
    const auto match = QRegularExpression(QStringLiteral("Height: (\\d+)"))
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

using TrayAboutWholeTest = AccessibleWholeAppTest;

// "About Lumavert" from the status item: the settings window opens whole on an 800-pixel
// screen, its frame too, and the About card stands whole inside it, down to its buttons.
TEST_F(TrayAboutWholeTest, AboutOpensTheSettingsWindowOnScreenWithTheWholeCard)
{
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    ASSERT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(watcher.click(watcher.items().last(), QStringLiteral("About Lumavert")));
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Lumavert Settings"), 20000))
        << app->log().toStdString();
    const auto setup = tree.waitForShown(QStringLiteral("Show setup again"), 20000);
    // The landing's scroll and the window manager's placement.
    spinUntil([] { return false; }, 1500);
    screenshot(QStringLiteral("settings-about-from-tray"));
    ASSERT_TRUE(setup) << "the card's buttons are out of view\n" << app->log().toStdString();

    const QString window = dialogWindow(QStringLiteral("Lumavert Settings"));
    ASSERT_FALSE(window.isEmpty());
    QProcess frame;
    frame.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), window });
    frame.waitForFinished(10000);
    const QString geometry = QString::fromUtf8(frame.readAllStandardOutput());
    const auto at
        = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(geometry);
    const auto size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
    ASSERT_TRUE(at.hasMatch() && size.hasMatch()) << geometry.toStdString();
    const int top = at.captured(2).toInt();
    const int bottom = top + size.captured(2).toInt();
    EXPECT_GE(top, 0) << geometry.toStdString();
    EXPECT_LE(bottom, screenHeight()) << geometry.toStdString();

    const auto card = tree.extents(*setup);
    ASSERT_TRUE(card);
    EXPECT_GE(card->top(), top) << geometry.toStdString();
    EXPECT_LE(card->bottom(), bottom) << "the card runs below the window's edge";
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
