#include "app/meetings/MeetingNotesPanel.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// A 1280 × 800 free area, where the notepad is 400 wide and the full height.
TEST(MeetingNotesPanelTest, TheNotepadOpensBesideTheCallWindowNotOverIt)
{
    const QRect visible(0, 0, 1280, 800);
    const QRect right(880, 0, 400, 800);
    const QRect left(0, 0, 400, 800);
    const QRect mainWindow(0, 0, 560, 800);
    const struct
    {
        const char* name;
        std::optional<QRect> call;
        std::vector<QRect> own;
        QRect expected;
    } cases[] = {
        { "no call", std::nullopt, {}, right },
        { "the call on the left half", QRect(0, 0, 860, 800), {}, right },
        { "the call at the right: the left side has room", QRect(640, 40, 640, 720), {}, left },
        { "the call reaching a pixel into the right edge", QRect(0, 0, 881, 800), {}, right },
        { "a call in the middle: the side hiding less of it", QRect(300, 0, 620, 800), {}, right },
        { "a call on the whole screen: over our main window", QRect(visible), { mainWindow },
            left },
        { "a call on the whole screen, our window at the right", QRect(visible),
            { QRect(700, 0, 580, 800) }, right },
        { "a call on the whole screen, nothing of ours: the usual edge", QRect(visible), {},
            right },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingNotesPanel::openingFrame(visible, c.call, c.own), c.expected);
    }
}

} // namespace
} // namespace lumavert
