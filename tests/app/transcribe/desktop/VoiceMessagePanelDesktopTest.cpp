#include "app/meetings/MeetingCardWindow.h"
#include "app/meetings/MeetingCards.h"
#include "app/transcribe/VoiceMessagePanelController.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "app/ui/LumavertThemeStore.h"
#include "platform/linux/X11Workspace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QStandardPaths>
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
protected:
    static VoiceMessagePanelState oneMessage()
    {
        VoiceMessagePanelState state;
        Meeting message;
        message.id = QUuid::createUuid();
        message.duration = 12;
        message.status = Meeting::Status::ready();
        message.sourceName = QStringLiteral("note.ogg");
        message.transcript
            = { { QStringLiteral("Speaker 1"), QStringLiteral("Are you coming?"), 0.0 } };
        state.messages
            = { { message, QStringLiteral("Are you coming?"), QStringLiteral("en-US") } };
        return state;
    }
    // The window's place and size as the X server has them.
    QRect frameOf(unsigned long window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(probe.display(), window, &attributes);
        return { probe.position(window), QSize(attributes.width, attributes.height) };
    }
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

// The call's offer card came up over the open panel. It opens beside it: on screen neither covers
// the other, with and without a compositor (whose panel has its shadow's margin).
TEST_F(VoiceMessagePanelDesktopTest, ACallOfferOpensClearOfTheOpenPanel)
{
    Display* x = probe.display();
    const Atom selection = XInternAtom(
        x, ("_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x))).constData(), False);
    if (XGetSelectionOwner(x, selection) != None)
        GTEST_SKIP() << "a compositor runs already";
    const struct
    {
        const char* name;
        bool composited;
        AppearanceMode look;
    } cases[] = {
        { "no-compositor-light", false, AppearanceMode::light },
        { "xcompmgr-c-dark", true, AppearanceMode::dark },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess compositor;
        if (c.composited) {
            if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
                continue;
            compositor.start(QStringLiteral("xcompmgr"), { QStringLiteral("-c") });
            ASSERT_TRUE(compositor.waitForStarted());
            ASSERT_TRUE(waitFor([&] { return XGetSelectionOwner(x, selection) != None; }));
        }
        LumavertThemeStore::shared().setAppearance(c.look);
        {
            VoiceMessagePanelModel model;
            model.setState(oneMessage());
            VoiceMessagePanelController panel(model, VoiceMessagePanelController::Desktop::live());
            panel.show();
            ASSERT_NE(panel.panel(), nullptr);
            const unsigned long panelWindow = panel.panel()->winId();
            ASSERT_TRUE(waitFor([&] { return probe.isViewable(panelWindow); }));

            MeetingCardController card(
                MeetingCardDesktop::live(std::make_shared<X11Workspace>()), Clock::system());
            card.show(
                MeetingCardShowing::Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
            auto* cardPanel = dynamic_cast<MeetingCardWindow*>(card.panel());
            ASSERT_TRUE(cardPanel);
            const unsigned long cardWindow = cardPanel->window().winId();
            ASSERT_TRUE(waitFor([&] { return probe.isViewable(cardWindow); }));
            settle(800);

            const QRect panelFrame = frameOf(panelWindow);
            const QRect cardFrame = frameOf(cardWindow);
            EXPECT_FALSE(panelFrame.intersects(cardFrame))
                << "the panel at " << panelFrame.y() << "-" << panelFrame.bottom()
                << ", the card at " << cardFrame.y() << "-" << cardFrame.bottom();
            EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(cardFrame));
            if (c.composited) {
                // The panel's clear margin shows the desktop beneath, not a compositor's shadow.
                const auto grey = [&](QPoint at) {
                    XImage* image
                        = XGetImage(x, probe.root(), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
                    const unsigned long value = image ? XGetPixel(image, 0, 0) : 0;
                    if (image)
                        XDestroyImage(image);
                    return int(value & 0xFF);
                };
                const QPoint corner = panelFrame.bottomLeft() + QPoint(2, -2);
                EXPECT_LE(std::abs(grey(corner) - grey(QPoint(10, corner.y()))), 6);
            }
            if (const QByteArray folder = qgetenv("LUMAVERT_SCREENSHOT_DIR"); !folder.isEmpty())
                QProcess::execute(QStringLiteral("import"),
                    { QStringLiteral("-window"), QStringLiteral("root"),
                        QStringLiteral("%1/voice-panel-and-offer-%2.png")
                            .arg(QString::fromLocal8Bit(folder), QString::fromLatin1(c.name)) });
        }
        if (c.composited) {
            compositor.terminate();
            compositor.waitForFinished(5000);
            EXPECT_TRUE(waitFor([&] { return XGetSelectionOwner(x, selection) == None; }));
        }
    }
    LumavertThemeStore::shared().setAppearance(AppearanceMode::system);
}

} // namespace
} // namespace lumavert
