#include "core/input/SecureInput.h"
#include "platform/fake/FakeKeyboardGrab.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class SecureInputTest : public ::testing::Test
{
public:
    void SetUp() override { Workspace::install(workspace); }
    void TearDown() override { Workspace::install(nullptr); }
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
};

TEST_F(SecureInputTest, processNameStopsAtTheFirstZeroAndRepairsBadBytes)
{
    workspace->setProcessName(1, QByteArray("kitty\0junk", 10));
    workspace->setProcessName(2, QByteArray("caf\xC3", 4));
    workspace->setProcessName(3, QByteArray("\0", 1));
    EXPECT_EQ(SecureInput::processName(1), QStringLiteral("kitty"));
    EXPECT_EQ(SecureInput::processName(2), QStringLiteral("caf") + QChar(0xFFFD));
    EXPECT_EQ(SecureInput::processName(3), std::nullopt);
    EXPECT_EQ(SecureInput::processName(4), std::nullopt);
}

TEST_F(SecureInputTest, adviceByHolderName)
{
    struct Case
    {
        const char* name;
        const char* advice;
    };
    const Case cases[] = {
        { "loginwindow", "Lock your screen and unlock it to clear this." },
        { "Terminal", "Turn off Secure Keyboard Entry in Terminal's menu." },
        { "iTerm2", "Turn off Secure Keyboard Entry in iTerm2's menu." },
        { "GNOME TERMINAL", "Turn off Secure Keyboard Entry in GNOME TERMINAL's menu." },
        { "terminal-loginwindow", "Lock your screen and unlock it to clear this." },
        { "another app", "Click out of any password field in another app." },
        { "1Password", "Click out of any password field in 1Password." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecureInput::advice(QString::fromUtf8(c.name)), QString::fromUtf8(c.advice))
            << c.name;
}

TEST_F(SecureInputTest, ActiveWhileAnotherProgramHoldsTheKeyboard)
{
    workspace->setProcessName(77, "xterm");
    struct Case
    {
        const char* name;
        bool installed;
        bool held;
        std::optional<qint32> holder;
        bool active;
        std::optional<SecureInput::Holder> expected;
    };
    const Case cases[] = {
        { "no backend: never held", false, false, std::nullopt, false, std::nullopt },
        { "free keyboard", true, false, 77, false, std::nullopt },
        { "held, the desktop names nobody", true, true, std::nullopt, true, std::nullopt },
        { "held by a process with a name", true, true, 77, true,
            SecureInput::Holder { 77, QStringLiteral("xterm") } },
        { "held by a process that has gone", true, true, 78, true,
            SecureInput::Holder { 78, QStringLiteral("another app") } },
    };
    for (const Case& c : cases) {
        auto grab = std::make_shared<FakeKeyboardGrab>();
        grab->held = c.held;
        grab->holder = c.holder;
        KeyboardGrab::install(c.installed ? grab : nullptr);
        EXPECT_EQ(SecureInput::isActive(), c.active) << c.name;
        EXPECT_EQ(SecureInput::holder(), c.expected) << c.name;
    }
    KeyboardGrab::install(nullptr);
}

} // namespace
} // namespace lumavert::test
