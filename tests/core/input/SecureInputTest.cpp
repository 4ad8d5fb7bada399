#include "core/input/SecureInput.h"
#include "platform/fake/FakeSecureEventInput.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class SecureInputTest : public ::testing::Test
{
public:
    void SetUp() override { SecureEventInput::install(input); }
    void TearDown() override { SecureEventInput::install(nullptr); }
    std::shared_ptr<FakeSecureEventInput> input = std::make_shared<FakeSecureEventInput>();
};

TEST_F(SecureInputTest, holderIsTheFirstConsoleUserWithANonZeroProcess)
{
    struct Case
    {
        const char* name;
        std::optional<std::vector<qint64>> holders;
        std::optional<SecureInput::Holder> expected;
    };
    input->setProcessName(77, "Terminal");
    input->setProcessName(88, "loginwindow");
    const Case cases[] = {
        { "users unreadable", std::nullopt, std::nullopt },
        { "no users", std::vector<qint64> {}, std::nullopt },
        { "zero everywhere", std::vector<qint64> { 0, 0 }, std::nullopt },
        { "first non-zero wins", std::vector<qint64> { 0, 77, 88 },
            SecureInput::Holder { 77, "Terminal" } },
        { "not a 32-bit value", std::vector<qint64> { qint64(1) << 40, 88 },
            SecureInput::Holder { 88, "loginwindow" } },
        { "name unreadable", std::vector<qint64> { 99 },
            SecureInput::Holder { 99, "another app" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->setConsoleUserHolders(c.holders);
        EXPECT_EQ(SecureInput::holder(), c.expected);
    }
}

TEST_F(SecureInputTest, processNameStopsAtTheFirstZeroAndRepairsBadBytes)
{
    input->setProcessName(1, QByteArray("kitty\0junk", 10));
    input->setProcessName(2, QByteArray("caf\xC3", 4));
    input->setProcessName(3, QByteArray("\0", 1));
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

TEST_F(SecureInputTest, activeFollowsThePlatformFlagAndDefaultsToOff)
{
    EXPECT_FALSE(SecureInput::isActive());
    input->setEnabled(true);
    EXPECT_TRUE(SecureInput::isActive());
    SecureEventInput::install(nullptr);
    EXPECT_FALSE(SecureInput::isActive()) << "nothing installed: no secure input";
    EXPECT_EQ(SecureInput::holder(), std::nullopt);
}

} // namespace
} // namespace lumavert::test
