#include "app/transcribe/VoiceMessagePanelController.h"
#include "app/transcribe/VoiceMessagePanelModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

// Last: Xlib defines macros that Qt and GoogleTest must not see.
#include "tests/app/pill/desktop/FocusedEntryTest.h"
#undef Status

namespace lumavert {
namespace {

using test::settle;
using test::waitFor;

// The panel over a chat's focused entry: it shows at the bottom centre of the pointer's screen,
// the chat keeps the focus until the panel is asked to take it.
class VoiceMessagePanelDesktopTest : public test::FocusedEntryTest
{
};

TEST_F(VoiceMessagePanelDesktopTest, ShowsOverTheChatWithoutTakingItsFocus)
{
    VoiceMessagePanelModel model;
    VoiceMessagePanelState state;
    Meeting message;
    message.id = QUuid::createUuid();
    message.duration = 12;
    message.status = Meeting::Status::ready();
    message.sourceName = QStringLiteral("note.ogg");
    message.transcript
        = { { QStringLiteral("Speaker 1"), QStringLiteral("Are you coming?"), 0.0 } };
    state.messages = { { message, QStringLiteral("Are you coming?"), QStringLiteral("en-US") } };
    model.setState(state);
    VoiceMessagePanelController panel(model, VoiceMessagePanelController::Desktop::live());

    panel.show();
    ASSERT_NE(panel.panel(), nullptr);
    const unsigned long window = panel.panel()->winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(window); }));
    settle(800);
    EXPECT_EQ(probe.activeWindow(), fieldWindow) << "the chat stays active";

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    const QRect frame = panel.panel()->geometry();
    EXPECT_LE(std::abs(frame.x() + frame.width() / 2 - (area.x() + area.width() / 2)), 1);
    EXPECT_EQ(frame.y() + frame.height(), area.y() + area.height() - 64 + int(panel.margin()));

    // A click into the reply field asks for the focus.
    panel.makeKey();
    EXPECT_TRUE(waitFor([&] { return probe.activeWindow() == window; }));
}

} // namespace
} // namespace lumavert
