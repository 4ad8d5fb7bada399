#include "platform/linux/DataControlPasteboard.h"
#include "tests/platform/linux/ClipboardRoundTrip.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The clipboard of a headless sway or KWin (scripts/sway-session, scripts/kwin-session): another
// client's copy, rich or a password manager's, around a paste of ours.
TEST(DataControlRestoreTest, TheUsersCopyComesBackWholeAndASecretOneStays)
{
    if (!qEnvironmentVariableIsSet("LUMAVERT_SWAY_SESSION")
        && !qEnvironmentVariableIsSet("LUMAVERT_KWIN_SESSION"))
        GTEST_SKIP() << "needs a headless sway or KWin session";
    std::shared_ptr<DataControlPasteboard> board = DataControlPasteboard::connect();
    ASSERT_NE(board, nullptr) << "the compositor offers no data control";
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
        // The toolkits' own pastes take the copy put back, native and under Xwayland.
        for (const char* toolkit : { "qt", "gtk3", "qt-x11" }) {
            SCOPED_TRACE(toolkit);
            const QString output = QString::fromUtf8(tools.run(QStringLiteral("/usr/bin/python3"),
                { QStringLiteral(
                      LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/wayland_paste.py"),
                    QString::fromLatin1(toolkit) }));
            EXPECT_TRUE(
                output.split(QLatin1Char('\n')).contains(QStringLiteral("pasted rich words")))
                << output.toStdString();
        }
    }
    const qint64 before = board->changeCount();
    test::Copier copier(QStringLiteral("wayland"), test::Copier::Kind::secret, environment);
    ASSERT_TRUE(copied(copier, before));
    test::expectASecretCopyLeftAlone(board, tools);
    EXPECT_FALSE(copier.taken()) << "the password manager lost its copy";
}

} // namespace
} // namespace lumavert
