#include "app/writing/WritingToolsPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumavert {
namespace {

using WritingToolsPlacement::Screen;
using WritingToolsPlacement::topLeft;

// A 1920×1080 primary screen with a 32 px top bar, and a second screen to its right.
const QList<Screen> screens {
    { QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048) },
    { QRectF(1920, 0, 2560, 1440), QRectF(1920, 0, 2560, 1440) },
};
const QSizeF window(480, 300);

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

INSTANTIATE_TEST_SUITE_P(WritingToolsPlacement, PlacementTest,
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
        // The second screen's work area decides.
        Case { "second screen", QRectF(4400, 100, 50, 20), {},
            QPointF(1920 + 2560 - 480 - 8 + 30, 100) },
        // Without an anchor the card goes at the pointer.
        Case { "pointer", std::nullopt, QPointF(600, 500), QPointF(570, 470) },
        Case { "pointer low", std::nullopt, QPointF(600, 1070), QPointF(570, 1080 - 300 - 30) }),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Without a compositor the card fills its window: it still starts 10 px below the selection
// instead of over the selected line.
TEST(WritingToolsPlacementTest, aWindowWithoutMarginKeepsTheSelectedLineInView)
{
    const QRectF selection(400, 200, 120, 20);
    const QPointF below = topLeft(selection, {}, QSizeF(440, 240), screens, 0);
    EXPECT_EQ(below, QPointF(400, 230));
    const QPointF above = topLeft(QRectF(400, 1000, 120, 20), {}, QSizeF(440, 240), screens, 0);
    EXPECT_EQ(above, QPointF(400, 1000 - 10 - 240));
}

TEST(WritingToolsPlacementTest, withoutScreensThePanelStillGetsAPlace)
{
    const QPointF place = topLeft(QRectF(10, 10, 5, 5), {}, window, {});
    EXPECT_TRUE(qIsFinite(place.x()) && qIsFinite(place.y()));
}

} // namespace
} // namespace lumavert
