#include "app/dictation/PreviousApp.h"

#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <gtest/gtest.h>

#include <atomic>

namespace lumavert {
namespace {

// The desktop's workspace, counting the questions about the front.
class CountingWorkspace final : public Workspace
{
public:
    CountingWorkspace()
    {
        connect(&m_workspace, &Workspace::frontmostChanged, this, &Workspace::frontmostChanged);
    }
    std::optional<RunningApplication> frontmostApplication() override
    {
        ++questions;
        return m_workspace.frontmostApplication();
    }
    std::optional<RunningApplication> runningApplication(qint32 pid) override
    {
        return m_workspace.runningApplication(pid);
    }
    QByteArray processName(qint32 pid) override { return m_workspace.processName(pid); }

    std::atomic<int> questions = 0;

private:
    X11Workspace m_workspace;
};

// Under openbox, as a user switches windows: the application left is noticed, and while
// nobody switches nothing is asked of the desktop.
TEST(PreviousAppDesktop, FollowsTheActiveWindowAndAsksNothingAtRest)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "no desktop session";
    test::WindowManager manager;
    ASSERT_TRUE(manager.isReady());
    test::DesktopField first(test::DesktopField::Kind::gtk);
    test::DesktopField second(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(first.isReady() && second.isReady());
    ASSERT_TRUE(first.activate());

    auto workspace = std::make_shared<CountingWorkspace>();
    PreviousApp previous(workspace, qint32(QCoreApplication::applicationPid()));
    previous.startWatching();
    const auto previousPid = [&] {
        const auto app = previous.app();
        return app ? qint64(app->processIdentifier) : 0;
    };
    ASSERT_TRUE(test::spinUntil([&] { return previousPid() == first.pid(); }, 5000));
    test::spinUntil([] { return false; }, 300);

    const int asked = workspace->questions;
    test::spinUntil([] { return false; }, 1500);
    EXPECT_EQ(workspace->questions, asked);

    ASSERT_TRUE(second.activate());
    EXPECT_TRUE(test::spinUntil([&] { return previousPid() == second.pid(); }, 5000));
}

} // namespace
} // namespace lumavert
