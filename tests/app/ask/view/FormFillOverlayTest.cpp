#include "app/ask/FormFillOverlay.h"

#include "app/ui/ThemeRuntime.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"

#include <QWindow>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

Workspace::ClientWindow client(qint32 pid, quint64 id, QRectF frame, QRectF own = {})
{
    Workspace::ClientWindow window;
    window.processIdentifier = pid;
    window.window = id;
    window.frame = frame;
    window.clientFrame = own;
    return window;
}

TEST(FormFillOverlayTest, findsTheProcesssWindowWithinTwoPixels)
{
    const QRectF asked(100, 100, 800, 600);
    const struct
    {
        const char* what;
        Workspace::ClientWindow window;
        std::optional<quint64> found;
    } cases[] = {
        { "the same frame", client(7, 11, asked), 11 },
        { "1.9 off in x", client(7, 11, asked.translated(1.9, 0)), 11 },
        { "1.9 off in height", client(7, 11, asked.adjusted(0, 0, 0, 1.9)), 11 },
        { "2 off in y", client(7, 11, asked.translated(0, 2)), std::nullopt },
        { "2 off in width", client(7, 11, asked.adjusted(0, 0, 2, 0)), std::nullopt },
        { "another process", client(8, 11, asked), std::nullopt },
        { "no window id", client(7, 0, asked), std::nullopt },
        // Accessibility may report the window without the manager's decoration.
        { "the undecorated frame", client(7, 12, QRectF(99, 70, 802, 631), asked), 12 },
    };
    for (const auto& c : cases) {
        const auto found = FormFillOverlay::match({ c.window }, 7, asked);
        EXPECT_EQ(found ? std::optional(found->window) : std::nullopt, c.found) << c.what;
    }
    // The frontmost of two matching windows, from the workspace's bottom-to-top list.
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->clients = std::vector { client(7, 21, asked), client(7, 22, asked) };
    FormFillOverlay overlay(FormFillOverlay::Options { workspace, nullptr, false });
    EXPECT_EQ(overlay.findWindow(7, asked), (FormFiller::TargetWindow { 22, 0 }));
    workspace->clients.reset();
    EXPECT_EQ(overlay.findWindow(7, asked), std::nullopt);
}

TEST(FormFillOverlayTest, placesPadlocksAndBoxesInThePanelsCoordinates)
{
    const QRectF panel(100, 50, 800, 600);
    const QRectF field(300, 250, 200, 30);
    // Right to left: 10 inside the left edge; otherwise 10 inside the right edge.
    EXPECT_EQ(FormFillOverlay::lockRect(true, field, panel), QRectF(210, 209.5, 11, 11));
    EXPECT_EQ(FormFillOverlay::lockRect(false, field, panel), QRectF(379, 209.5, 11, 11));
    EXPECT_EQ(FormFillOverlay::boxRect(field, panel), QRectF(201, 201, 198, 28));
    EXPECT_DOUBLE_EQ(FormFillOverlay::boxRadius(12), 4);
    EXPECT_DOUBLE_EQ(FormFillOverlay::boxRadius(30), 7);
    EXPECT_EQ(FormFillOverlay::boxColour(0), ThemeRuntime::aiColor(0, 1));
    EXPECT_EQ(FormFillOverlay::boxColour(1), ThemeRuntime::aiColor(1, 1));
    EXPECT_NE(FormFillOverlay::boxColour(0), FormFillOverlay::boxColour(1));
}

class FormFillOverlayShowTest : public ::testing::Test
{
protected:
    FakeClock clock;
    FormFillOverlay overlay { FormFillOverlay::Options { nullptr, &clock, false } };
    const QRectF window { 100, 100, 600, 400 };
    const QRectF field { 150, 150, 300, 24 };
};

TEST_F(FormFillOverlayShowTest, aFillShowsItsMarksAndASecondFillReusesTheCleanPanel)
{
    // Before any show nothing is drawn.
    overlay.lock(false, field);
    EXPECT_EQ(overlay.highlight(field, 0), std::nullopt);
    overlay.fade(std::nullopt);
    EXPECT_EQ(overlay.window(), nullptr);

    overlay.show(std::nullopt, window);
    ASSERT_NE(overlay.window(), nullptr);
    EXPECT_TRUE(overlay.isShown());
    EXPECT_EQ(overlay.window()->geometry(), window.toRect());
    EXPECT_EQ(overlay.window()->objectName(), QStringLiteral("ai.lumavert.overlay"));
    EXPECT_TRUE(overlay.window()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(overlay.window()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(overlay.window()->flags() & Qt::WindowStaysOnTopHint) << "no window to follow";
    overlay.lock(false, field);
    const auto box = overlay.highlight(field.translated(0, 40), 0.5);
    ASSERT_TRUE(box);
    EXPECT_EQ(overlay.lockCount(), 1);
    EXPECT_EQ(overlay.boxCount(), 1);
    // A done field's box fades, then goes.
    overlay.fade(box);
    clock.advance(900ms);
    EXPECT_EQ(overlay.boxCount(), 1);
    clock.advance(60ms);
    EXPECT_EQ(overlay.boxCount(), 0);
    EXPECT_EQ(overlay.lockCount(), 1) << "padlocks stay until the next show";

    QWindow* first = overlay.window();
    overlay.hideSoon();
    clock.advance(1000ms);
    EXPECT_TRUE(overlay.isHiding());
    overlay.show(FormFiller::TargetWindow { 77, 0 }, window.translated(10, 0));
    EXPECT_EQ(overlay.window(), first);
    EXPECT_TRUE(overlay.isShown());
    EXPECT_EQ(overlay.window()->opacity(), 1);
    EXPECT_EQ(overlay.lockCount(), 0);
    EXPECT_EQ(overlay.target(), (FormFiller::TargetWindow { 77, 0 }));
    EXPECT_FALSE(overlay.window()->flags() & Qt::WindowStaysOnTopHint)
        << "kept above its window, not above all";
}

// The hide of one fill, still pending when the next fill shows the panel, must not fade the new
// fill's marks away.
TEST_F(FormFillOverlayShowTest, aNewShowCancelsTheHidePendingFromTheFillBefore)
{
    overlay.show(std::nullopt, window);
    overlay.hideSoon();
    clock.advance(500ms);
    overlay.show(std::nullopt, window);
    overlay.lock(true, field);
    clock.advance(1500ms);
    EXPECT_TRUE(overlay.isShown());
    EXPECT_EQ(overlay.lockCount(), 1);
    // Its own hide still comes.
    overlay.hideSoon();
    clock.advance(1000ms);
    EXPECT_TRUE(overlay.isHiding());
}

} // namespace
} // namespace lumavert
