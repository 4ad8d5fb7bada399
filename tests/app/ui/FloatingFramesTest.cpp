#include "app/ui/FloatingFrames.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert {
namespace {

// One 1920 × 1040 free area; a 560 × 176 card wanted 100 above its bottom, centred.
TEST(FloatingFramesTest, AFrameGoesToTheNearestPlaceThatCoversNoneOfTheOthers)
{
    const QRectF area(0, 0, 1920, 1040);
    const QRectF wanted(680, 764, 560, 176);
    const struct
    {
        const char* name;
        std::vector<QRectF> taken;
        QRectF expected;
    } cases[] = {
        { "nothing else open", {}, wanted },
        { "another window clear of it", { QRectF(0, 0, 400, 400) }, wanted },
        { "a panel under it: just above, the gap between", { QRectF(660, 600, 600, 406) },
            QRectF(680, 600 - 8 - 176, 560, 176) },
        { "a panel 4 px below it is too near", { QRectF(680, 944, 560, 40) },
            QRectF(680, 944 - 8 - 176, 560, 176) },
        { "a panel reaching the top: beside it, on the side with room",
            { QRectF(600, 0, 800, 1040) }, QRectF(600 - 8 - 560, 764, 560, 176) },
        { "room on both sides: the nearer one", { QRectF(660, 0, 640, 1040) },
            QRectF(660 - 8 - 560, 764, 560, 176) },
        { "two panels stacked: above both",
            { QRectF(660, 700, 600, 300), QRectF(700, 500, 500, 190) },
            QRectF(680, 500 - 8 - 176, 560, 176) },
        { "the notepad at the right edge and a panel under it: left of the panel",
            { QRectF(1100, 0, 820, 1040), QRectF(660, 200, 600, 840) },
            QRectF(660 - 8 - 560, 764, 560, 176) },
        { "no free place anywhere: where it was wanted", { QRectF(0, 0, 1920, 1040) }, wanted },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF placed = FloatingFrames::clear(wanted, area, c.taken);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(area.contains(placed));
    }
}

// Only shown windows that are still there take room, and a window never keeps itself out.
TEST(FloatingFramesTest, OnlyTheOtherShownWindowsTakeRoom)
{
    auto first = std::make_unique<QWindow>();
    auto second = std::make_unique<QWindow>();
    auto hidden = std::make_unique<QWindow>();
    first->setGeometry(10, 10, 100, 100);
    second->setGeometry(300, 10, 100, 100);
    hidden->setGeometry(600, 10, 100, 100);
    for (QWindow* window : { first.get(), second.get(), hidden.get() })
        FloatingFrames::add(window);
    FloatingFrames::add(first.get());
    first->show();
    second->show();
    EXPECT_EQ(FloatingFrames::takenBesides(first.get()),
        std::vector<QRectF> { QRectF(second->geometry()) });
    EXPECT_EQ(FloatingFrames::takenBesides(nullptr).size(), 2u) << "added twice, counted once";
    second.reset();
    EXPECT_EQ(
        FloatingFrames::takenBesides(nullptr), std::vector<QRectF> { QRectF(first->geometry()) });
}

} // namespace
} // namespace lumavert
