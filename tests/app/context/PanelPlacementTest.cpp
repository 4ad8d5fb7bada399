#include "app/context/PanelPlacement.h"

#include <gtest/gtest.h>

#include <cctype>

namespace lumavert {
namespace {

using PanelPlacement::onDesktop;
using PanelPlacement::Screen;
using PanelPlacement::screenFor;
using PanelPlacement::topLeft;

// A 1920×1080 primary screen with a 32 px top bar, and a second screen to its right.
const QList<Screen> screens {
    { QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048) },
    { QRectF(1920, 0, 2560, 1440), QRectF(1920, 0, 2560, 1440) },
};
const QSizeF window(480, 300);

std::string named(std::string name)
{
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

struct Case
{
    const char* name;
    std::optional<QRectF> anchor;
    QPointF pointer;
    QPointF expected;
};

class PlacementTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(PlacementTest, putsTheCardBesideTheSelectionInsideTheWorkArea)
{
    const Case& c = GetParam();
    EXPECT_EQ(topLeft(c.anchor, c.pointer, window, screens), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PanelPlacement, PlacementTest,
    ::testing::Values(
        // The card starts at the selection's left edge, 10 px below it.
        Case { "below", QRectF(400, 200, 120, 20), {}, QPointF(370, 200) },
        // Near the bottom: the window's bottom edge sits 40 px above the selection's top.
        Case { "above", QRectF(400, 1000, 120, 20), {}, QPointF(370, 1000 - 10 - 300 - 30) },
        // Near the right edge: the card ends 8 px inside the work area.
        Case { "right edge", QRectF(1800, 200, 100, 20), {}, QPointF(1920 - 480 - 8 + 30, 200) },
        Case { "left edge", QRectF(0, 200, 100, 20), {}, QPointF(8 - 30, 200) },
        // A tall selection at the top of a short screen: above would leave the screen, so the
        // card keeps to the work area's top.
        Case { "no room either way", QRectF(400, 40, 100, 1000), {}, QPointF(370, 32 - 30) },
        // The second screen's work area decides, wherever the pointer is.
        Case { "second screen", QRectF(4400, 100, 50, 20), QPointF(10, 10),
            QPointF(1920 + 2560 - 480 - 8 + 30, 100) },
        // A selection across the screens' edge goes with the screen holding most of it.
        Case { "across screens", QRectF(1900, 500, 200, 20), {}, QPointF(1920 + 8 - 30, 500) },
        // Without an anchor the card is centred low on the pointer's screen, never at the
        // pointer or in a corner.
        Case { "no anchor", std::nullopt, QPointF(5, 5), QPointF(960 - 240, 1080 - 64 - 300 + 30) },
        Case { "no anchor, second screen", std::nullopt, QPointF(4470, 1430),
            QPointF(1920 + 1280 - 240, 1440 - 64 - 300 + 30) },
        // A box on no screen (a window-relative one taken for the desktop's, say) tells nothing.
        Case { "anchor on no screen", QRectF(-900, -900, 80, 18), QPointF(3000, 10),
            QPointF(1920 + 1280 - 240, 1440 - 64 - 300 + 30) },
        // A pointer on no screen: the primary one.
        Case { "no anchor, pointer nowhere", std::nullopt, QPointF(-500, -500),
            QPointF(960 - 240, 1080 - 64 - 300 + 30) }),
    [](const auto& info) { return named(info.param.name); });

// Without a compositor the card fills its window: it still starts 10 px below the selection
// instead of over the selected line, and sits as low when no text tells a place.
TEST(PanelPlacementTest, aWindowWithoutMarginKeepsTheSelectedLineInView)
{
    const QRectF selection(400, 200, 120, 20);
    const QPointF below = topLeft(selection, {}, QSizeF(440, 240), screens, 0);
    EXPECT_EQ(below, QPointF(400, 230));
    const QPointF above = topLeft(QRectF(400, 1000, 120, 20), {}, QSizeF(440, 240), screens, 0);
    EXPECT_EQ(above, QPointF(400, 1000 - 10 - 240));
    const QPointF low = topLeft(std::nullopt, {}, QSizeF(440, 240), screens, 0);
    EXPECT_EQ(low, QPointF(960 - 220, 1080 - 64 - 240));
}

TEST(PanelPlacementTest, withoutScreensThePanelStillGetsAPlace)
{
    for (const auto& anchor :
        { std::optional<QRectF>(QRectF(10, 10, 5, 5)), std::optional<QRectF>() }) {
        const QPointF place = topLeft(anchor, QPointF(300, 300), window, {});
        EXPECT_TRUE(qIsFinite(place.x()) && qIsFinite(place.y()));
    }
}

struct Box
{
    const char* name;
    QRectF box;
    bool windowRelative;
    std::optional<QPointF> surface;
    std::optional<QRectF> expected;
};

class OnDesktopTest : public ::testing::TestWithParam<Box>
{
};

TEST_P(OnDesktopTest, placesTheBoxWhereTheWindowIs)
{
    const Box& c = GetParam();
    EXPECT_EQ(onDesktop(c.box, c.windowRelative, c.surface), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PanelPlacement, OnDesktopTest,
    ::testing::Values(
        // An X11 window's box is the desktop's already.
        Box {
            "screen box", QRectF(600, 400, 80, 18), false, std::nullopt, QRectF(600, 400, 80, 18) },
        // A native window's box counts from its surface's corner, here on the second screen.
        Box { "window box and surface", QRectF(6, 7, 80, 18), true, QPointF(2400, 300),
            QRectF(2406, 307, 80, 18) },
        // Its own corner is not the desktop's: without the surface's place, nothing.
        Box { "window box alone", QRectF(6, 7, 80, 18), true, std::nullopt, std::nullopt },
        // A surface above and left of the desktop's corner (a window dragged partly off).
        Box { "surface off the corner", QRectF(60, 70, 80, 18), true, QPointF(-40, -50),
            QRectF(20, 20, 80, 18) },
        Box { "empty box", QRectF(6, 7, 0, 0), true, QPointF(100, 100), std::nullopt }),
    [](const auto& info) { return named(info.param.name); });

TEST(PanelPlacementTest, theScreenIsTheTextsBeforeThePointers)
{
    const QPointF onFirst(100, 100);
    const QPointF onSecond(3000, 100);
    EXPECT_EQ(screenFor(QRectF(3000, 700, 10, 10), onFirst, screens)->frame, screens[1].frame);
    EXPECT_EQ(screenFor(QRectF(100, 700, 10, 10), onSecond, screens)->frame, screens[0].frame);
    EXPECT_EQ(screenFor(std::nullopt, onSecond, screens)->frame, screens[1].frame);
    // An anchor on no screen leaves the choice to the pointer.
    EXPECT_EQ(screenFor(QRectF(-400, -400, 10, 10), onSecond, screens)->frame, screens[1].frame);
    EXPECT_FALSE(screenFor(std::nullopt, onFirst, {}));
}

} // namespace
} // namespace lumavert
