#include "platform/linux/AtspiWorkspace.h"
#include "platform/linux/KWinWorkspace.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The script in a real KWin (scripts/kwin-session): what it tells of a native Wayland GTK 3
// window, which neither the X server nor AT-SPI can give, and how the workspace answers with it.
TEST(KWinWorkspaceSessionTest, KWinTellsTheActiveNativeWaylandWindowsCaptionClassPidAndFrame)
{
    if (!qEnvironmentVariableIsSet("LUMAVERT_KWIN_SESSION"))
        GTEST_SKIP() << "needs a headless KWin session (scripts/kwin-session)";
    const auto x11 = std::make_shared<X11Workspace>();
    KWinWorkspace workspace(x11, std::make_shared<AtspiWorkspace>(x11));
    ASSERT_TRUE(workspace.isScriptRunning());
    int told = 0;
    QObject::connect(&workspace, &Workspace::frontmostChanged, [&] { ++told; });

    test::DesktopField target(test::DesktopField::Kind::gtk, test::DesktopField::Display::wayland);
    ASSERT_TRUE(target.isReady());
    const auto active
        = [&] { return workspace.activeWindow().value_or(KWinWorkspace::ActiveWindow {}); };
    // KWin activates a new window.
    ASSERT_TRUE(test::spinUntil([&] { return active().pid == qint32(target.pid()); }, 20000))
        << active().pid << " " << active().caption.toStdString();
    EXPECT_GE(told, 1);
    const KWinWorkspace::ActiveWindow window = active();
    EXPECT_EQ(window.caption, QStringLiteral("lumavert test field"));
    // GTK names a program without an application id by its file.
    EXPECT_EQ(window.resourceClass, QStringLiteral("gtk_field.py"));
    // Mapped whole inside the output (scripts/kwin-session's 1280×800), with the size GTK gave.
    EXPECT_TRUE(QRectF(0, 0, 1280, 800).contains(window.frame))
        << window.frame.x() << "," << window.frame.y() << " " << window.frame.width() << "x"
        << window.frame.height();
    EXPECT_GT(window.frame.width(), 20);
    EXPECT_GT(window.frame.height(), 10);

    const auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier, qint32(target.pid()));
    EXPECT_FALSE(front->bundleIdentifier.isEmpty());
    // Xwayland's active window, whatever it is, is not the one in front.
    EXPECT_FALSE(workspace.frontmostWindow());
    EXPECT_EQ(workspace.windowTitle(front->bundleIdentifier), window.caption);
    const auto windows = workspace.clientWindows();
    ASSERT_TRUE(windows && !windows->empty());
    EXPECT_EQ(windows->back().processIdentifier, qint32(target.pid()));
    EXPECT_EQ(windows->back().title, window.caption);
    EXPECT_EQ(windows->back().frame, window.frame);

    // A new caption of the active window is told too.
    ASSERT_EQ(target.ask(QStringLiteral("title Draft — notes")), QStringLiteral("ok"));
    EXPECT_TRUE(
        test::spinUntil([&] { return active().caption == QStringLiteral("Draft — notes"); }, 10000))
        << active().caption.toStdString();
    EXPECT_EQ(workspace.windowTitle(front->bundleIdentifier), QStringLiteral("Draft — notes"));
}

// The activation script in a real KWin: of two native windows, the one behind comes to the
// front, which no request of an X11 client can do; and the surface KWin tells holds the frame's
// content, so a box the window counts from its corner lands inside the frame.
TEST(KWinWorkspaceSessionTest, KWinBringsANativeWindowForwardAndTellsItsSurface)
{
    if (!qEnvironmentVariableIsSet("LUMAVERT_KWIN_SESSION"))
        GTEST_SKIP() << "needs a headless KWin session (scripts/kwin-session)";
    const auto x11 = std::make_shared<X11Workspace>();
    KWinWorkspace workspace(x11, std::make_shared<AtspiWorkspace>(x11));
    ASSERT_TRUE(workspace.isScriptRunning());
    const auto active
        = [&] { return workspace.activeWindow().value_or(KWinWorkspace::ActiveWindow {}); };
    test::DesktopField first(test::DesktopField::Kind::gtk, test::DesktopField::Display::wayland);
    ASSERT_TRUE(first.isReady());
    ASSERT_TRUE(test::spinUntil([&] { return active().pid == qint32(first.pid()); }, 20000));
    test::DesktopField second(
        test::DesktopField::Kind::qtWidgets, test::DesktopField::Display::wayland);
    ASSERT_TRUE(second.isReady());
    ASSERT_TRUE(test::spinUntil([&] { return active().pid == qint32(second.pid()); }, 20000));

    EXPECT_TRUE(workspace.activate(qint32(first.pid())));
    EXPECT_TRUE(test::spinUntil([&] { return active().pid == qint32(first.pid()); }, 10000))
        << active().pid;
    const KWinWorkspace::ActiveWindow window = active();
    const auto surface = workspace.windowSurface(qint32(first.pid()));
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->intersects(window.frame)) << surface->x() << "," << surface->y() << " "
                                                   << window.frame.x() << "," << window.frame.y();
    // Nothing for a process whose window is not the active one.
    EXPECT_FALSE(workspace.windowSurface(qint32(second.pid())));
}

} // namespace
} // namespace lumavert
