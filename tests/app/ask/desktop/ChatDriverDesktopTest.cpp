#include "app/ask/AccessibilityChatDriver.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using OpenResult = ChatDriver::OpenResult;

// Runs a driver step on the real event loop and clock.
template<typename T> std::optional<T> run(QCoro::Task<T> task)
{
    std::optional<T> result;
    // A named lambda: the coroutine reads its captures through it.
    const auto driverBody = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
    auto driver = driverBody();
    test::spinUntil([&] { return result.has_value(); }, 30000);
    return result;
}

// The chat driver over the real AT-SPI bus, XTest and window manager, on a GTK window shaped
// like a chat application: it opens a chat from the list, puts a message into the entry and
// sends it with Return, and refuses to press Return while another window is active.
TEST(ChatDriverDesktopTest, opensPutsAndSendsInTheActiveWindowOnly)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField chat(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/chat_window.py"), {});
    ASSERT_TRUE(chat.isReady());
    ASSERT_TRUE(chat.activate());
    const auto pid = qint32(chat.pid());

    auto workspace = std::make_shared<X11Workspace>();
    auto accessibility = std::make_shared<AtspiAccessibility>();
    accessibility->setActiveProcess([workspace]() -> std::optional<qint32> {
        const auto front = workspace->frontmostApplication();
        return front ? std::optional(front->processIdentifier) : std::nullopt;
    });
    auto reader = std::make_shared<AtspiAccessibilityReader>();
    auto selection = std::make_shared<AtspiTextSelection>(workspace);
    AccessibilityChatDriver driver({ accessibility, reader, selection, workspace, nullptr });
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return reader->application(pid, std::chrono::milliseconds(500)).has_value()
                && workspace->frontmostApplication()
                && workspace->frontmostApplication()->processIdentifier == pid;
        },
        20000));

    EXPECT_EQ(run(driver.open(QStringLiteral("bob"), pid)),
        OpenResult::opened(QStringLiteral("Bob Stone")));
    EXPECT_EQ(chat.ask(QStringLiteral("title")), QStringLiteral("Bob Stone"));
    EXPECT_EQ(run(driver.kind(QStringLiteral("family"), pid)),
        std::optional(std::optional<QString>(QStringLiteral("Group"))));

    const QString message = QStringLiteral("See you at 5");
    EXPECT_EQ(run(driver.put(message, pid)), ChatDriver::PutResult::written);
    EXPECT_EQ(chat.ask(QStringLiteral("compose")), message);
    // Something is there now: a second put leaves it alone.
    EXPECT_EQ(run(driver.put(QStringLiteral("Other"), pid)), ChatDriver::PutResult::draftThere);
    EXPECT_EQ(chat.ask(QStringLiteral("compose")), message);
    EXPECT_EQ(run(driver.send(message, pid)), std::optional(true));
    EXPECT_EQ(chat.ask(QStringLiteral("sent")), QStringLiteral("Bob Stone: See you at 5"));
    EXPECT_EQ(chat.ask(QStringLiteral("compose")), QString());
    // Sent by the Return key itself, not by the field's own action.
    EXPECT_EQ(chat.ask(QStringLiteral("returns")), QStringLiteral("1"));

    // The next message waits in the field while another window comes to the front: Return
    // would go there, so none is pressed.
    const QString second = QStringLiteral("Running late");
    EXPECT_EQ(run(driver.put(second, pid)), ChatDriver::PutResult::written);
    test::DesktopField other(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(other.isReady());
    ASSERT_TRUE(other.activate());
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto front = workspace->frontmostApplication();
            return front && front->processIdentifier == qint32(other.pid());
        },
        10000));
    EXPECT_EQ(run(driver.send(second, pid)), std::optional(false));
    EXPECT_EQ(chat.ask(QStringLiteral("sent")), QStringLiteral("Bob Stone: See you at 5"));
    EXPECT_EQ(chat.ask(QStringLiteral("compose")), second);
    EXPECT_EQ(chat.ask(QStringLiteral("returns")), QStringLiteral("1"));
    EXPECT_EQ(other.ask(QStringLiteral("text")), QString());
}

} // namespace
} // namespace lumavert
