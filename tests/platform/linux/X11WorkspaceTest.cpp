#include "platform/linux/X11Workspace.h"

#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <limits>

namespace lumavert {
namespace {

TEST(X11WorkspaceProcessName, NamesARunningProcessAndNothingElse)
{
    X11Workspace workspace;
    // The kernel keeps the first 15 bytes of the executable's name.
    const QByteArray own = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    EXPECT_EQ(workspace.processName(qint32(getpid())), own.left(15));
    EXPECT_FALSE(workspace.processName(qint32(getpid())).endsWith('\n'));
    for (const qint32 pid : { 0, -1, std::numeric_limits<qint32>::max() })
        EXPECT_TRUE(workspace.processName(pid).isEmpty()) << pid;
}

// The frontmost application is told by the X server, with a window manager keeping
// _NET_ACTIVE_WINDOW and without one, where only the input focus says who is in front.
TEST(X11WorkspaceFrontmost, AChangeOfTheActiveWindowIsToldAsItHappens)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    for (const bool managed : { true, false }) {
        SCOPED_TRACE(managed ? "under openbox" : "no window manager");
        std::optional<test::WindowManager> manager;
        if (managed) {
            manager.emplace();
            ASSERT_TRUE(manager->isReady());
        }
        test::DesktopField first(test::DesktopField::Kind::gtk);
        test::DesktopField second(test::DesktopField::Kind::gtk);
        ASSERT_TRUE(first.isReady() && second.isReady());
        const auto bringToFront
            = [&](test::DesktopField& field) { return managed ? field.activate() : field.focus(); };
        ASSERT_TRUE(bringToFront(first));

        X11Workspace workspace;
        int told = 0;
        const QMetaObject::Connection watch
            = QObject::connect(&workspace, &Workspace::frontmostChanged, [&] { ++told; });
        const auto front = [&] {
            const auto application = workspace.frontmostApplication();
            return application ? qint64(application->processIdentifier) : 0;
        };
        ASSERT_TRUE(test::spinUntil([&] { return front() == first.pid(); }, 5000));
        // The window manager may still be settling the first window's focus.
        test::spinUntil([] { return false; }, 300);

        told = 0;
        ASSERT_TRUE(bringToFront(second));
        EXPECT_TRUE(test::spinUntil([&] { return told > 0; }, 5000));
        EXPECT_EQ(front(), second.pid());

        // A receiver let go hears no more.
        QObject::disconnect(watch);
        told = 0;
        ASSERT_TRUE(bringToFront(first));
        ASSERT_TRUE(test::spinUntil([&] { return front() == first.pid(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(told, 0);
    }
}

} // namespace
} // namespace lumavert
