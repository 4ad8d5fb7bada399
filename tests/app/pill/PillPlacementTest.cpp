#include "app/pill/PillPlacement.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using PillPlacement::Desktop;
using PillPlacement::Screen;
using Window = Workspace::WindowInfo;

// Two screens side by side; the left one is primary and has a 32 px panel at its bottom.
const Screen left { QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 868) };
const Screen right { QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080) };

struct Case
{
    const char* name;
    std::optional<qint32> frontmost;
    std::vector<Window> windows;
    QPointF mouse;
    std::optional<std::size_t> primary;
    std::optional<QPointF> origin;
    bool frontUnplaced = false;
};

class PillPlacementCase : public testing::TestWithParam<Case>
{
};

TEST_P(PillPlacementCase, PlacesThePanelOnTheRightScreen)
{
    const Case& c = GetParam();
    const Desktop desktop { { left, right }, c.primary, c.mouse, c.frontUnplaced };
    EXPECT_EQ(PillPlacement::place(c.frontmost, c.windows, desktop), c.origin);
}

// Bottom centre of each screen's free area, 12 px up, for the 820 x 160 panel.
const QPointF onLeft(720 - 410, 868 - 12 - 160);
const QPointF onRight(1440 + 960 - 410, 1080 - 12 - 160);

INSTANTIATE_TEST_SUITE_P(Cases, PillPlacementCase,
    testing::Values(
        // The front window decides, wherever the mouse is.
        Case { "frontWindowOnSecondScreen", 7, { { 7, 0, QRectF(2000, 100, 600, 400) } },
            QPointF(10, 10), 0, onRight },
        Case { "frontWindowOnFirstScreen", 7, { { 7, 0, QRectF(100, 100, 600, 400) } },
            QPointF(3000, 10), 0, onLeft },
        // Windows of other processes and other layers are skipped.
        Case { "otherProcessAndLayersSkipped", 7,
            { { 9, 0, QRectF(100, 100, 50, 50) }, { 7, 3, QRectF(100, 100, 50, 50) },
                { 7, 0, QRectF(2000, 100, 50, 50) } },
            QPointF(10, 10), 0, onRight },
        // Only the first matching window counts, even when it lies outside every screen.
        Case { "firstMatchOffScreenFallsToMouse", 7,
            { { 7, 0, QRectF(-5000, 0, 100, 100) }, { 7, 0, QRectF(100, 100, 50, 50) } },
            QPointF(2000, 500), 0, onRight },
        // Only windows above layer 0: the mouse decides.
        Case { "onlyHigherLayers", 7, { { 7, 20, QRectF(100, 0, 50, 30) } }, QPointF(2000, 500), 0,
            onRight },
        Case { "noFrontmostApplication", std::nullopt, { { 7, 0, QRectF(100, 100, 50, 50) } },
            QPointF(2000, 500), 0, onRight },
        // The mouse outside every screen: the primary one.
        Case { "mouseOffEveryScreenPrimary", std::nullopt, {}, QPointF(-1, -1), 1, onRight },
        Case { "nothingAtAll", std::nullopt, {}, QPointF(-1, -1), std::nullopt, std::nullopt },
        // The centre on the shared edge belongs to the right-hand screen.
        Case { "centreOnSharedEdge", 7, { { 7, 0, QRectF(1340, 100, 200, 100) } }, QPointF(10, 10),
            0, onRight },
        // A native Wayland front window: neither its frame nor the pointer Xwayland last saw
        // tells where the user works, so the primary screen does.
        Case { "unplacedFrontWindowPrimary", 7, {}, QPointF(2000, 500), 0, onLeft, true },
        Case { "unplacedFrontWindowStaleFrameIgnored", 7, { { 7, 0, QRectF(2000, 100, 50, 50) } },
            QPointF(2000, 500), 0, onLeft, true },
        Case { "unplacedWithoutPrimaryMouse", 7, {}, QPointF(2000, 500), std::nullopt, onRight,
            true }),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

TEST(PillPlacementTest, OriginCentresThePanelAboveTheFreeAreaBottom)
{
    // A free area 1440 wide from x 0: the panel's left edge is 1440 / 2 - 410.
    EXPECT_EQ(PillPlacement::panelOrigin(QRectF(0, 100, 1440, 800)), QPointF(310, 728));
    EXPECT_EQ(PillPlacement::panelOrigin(QRectF(1440, 0, 1000, 500), QSizeF(200, 40)),
        QPointF(1840, 448));
}

TEST(PillPlacementTest, NoScreensMeansNoPlace)
{
    EXPECT_FALSE(PillPlacement::place(7, { { 7, 0, QRectF(0, 0, 10, 10) } }, Desktop {}));
    EXPECT_FALSE(PillPlacement::screenOfFrontmostWindow(7, { { 7, 0, QRectF(0, 0, 10, 10) } }, {}));
}

} // namespace
} // namespace lumavert
