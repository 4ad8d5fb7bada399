#include "platform/linux/DataControlPasteboard.h"
#include "tests/platform/linux/ClipboardRoundTrip.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// sway's clipboard (scripts/sway-session): another client's copy, rich or secret, around a
// paste of ours.
TEST(DataControlRestoreOnSway, TheUsersCopyComesBackWholeAndASecretOneStays)
{
    if (!qEnvironmentVariableIsSet("LUMAVERT_SWAY_SESSION"))
        GTEST_SKIP() << "needs a headless sway session (scripts/sway-session)";
    std::shared_ptr<DataControlPasteboard> board = DataControlPasteboard::connect();
    ASSERT_NE(board, nullptr) << "sway offers no data control";
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const test::ClipboardTools tools = test::ClipboardTools::wayland(environment);
    const auto copied = [&](const test::Copier& copier, qint64 before) {
        return copier.copied() && test::spinUntil([&] { return board->changeCount() != before; });
    };
    {
        const qint64 before = board->changeCount();
        test::Copier copier(QStringLiteral("wayland"), test::Copier::Kind::rich, environment);
        ASSERT_TRUE(copied(copier, before));
        ASSERT_NO_FATAL_FAILURE(
            test::expectEveryTypeBackAfterAPaste(board, tools, test::richCopy()));
    }
    const qint64 before = board->changeCount();
    test::Copier copier(QStringLiteral("wayland"), test::Copier::Kind::secret, environment);
    ASSERT_TRUE(copied(copier, before));
    test::expectASecretCopyLeftAlone(board, tools);
    EXPECT_FALSE(copier.taken()) << "the password manager lost its copy";
}

} // namespace
} // namespace lumavert
