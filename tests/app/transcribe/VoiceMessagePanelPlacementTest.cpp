#include "app/transcribe/VoiceMessagePanelPlacement.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

namespace Placement = VoiceMessagePanelPlacement;

TEST(VoiceMessagePanelPlacementTest, CardHeightBetweenItsFloorAndSeventyPercentOfTheArea)
{
    struct Case
    {
        double content;
        double areaHeight;
        double card;
    };
    const Case cases[] = {
        { 100, 900, 180 },
        { 0, 900, 180 },
        { 300, 900, 300 },
        { 700, 800, 560 },
        // Below 257 points of area the ceiling wins over the floor.
        { 100, 200, 140 },
    };
    for (const auto& test : cases) {
        EXPECT_DOUBLE_EQ(
            Placement::cardHeight(test.content, QRectF(0, 0, 1200, test.areaHeight)), test.card)
            << test.content << " in " << test.areaHeight;
    }
}

TEST(VoiceMessagePanelPlacementTest, CardSitsCentredSixtyFourAboveTheAreaBottom)
{
    const QRectF area(1920, 24, 1280, 776);
    const auto placed = Placement::place(100, area);
    EXPECT_EQ(placed.card, QRectF(1920 + 640 - 270, 800 - 64 - 180, 540, 180));
    EXPECT_EQ(placed.window, QRectF(1920 + 640 - 300, 800 - 64 - 210, 600, 240));
}

TEST(VoiceMessagePanelPlacementTest, AreaIsTheScreenUnderThePointer)
{
    const std::vector<Placement::Screen> screens = {
        { QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048) },
        { QRectF(1920, 0, 1280, 800), QRectF(1920, 0, 1280, 760) },
    };
    const QRectF primary(0, 32, 1920, 1048);
    EXPECT_EQ(Placement::areaUnder(screens, QPointF(2000, 400), primary), screens[1].available);
    EXPECT_EQ(Placement::areaUnder(screens, QPointF(10, 10), primary), screens[0].available);
    EXPECT_EQ(Placement::areaUnder(screens, QPointF(-50, 5000), primary), primary);
    EXPECT_EQ(Placement::areaUnder({}, QPointF(0, 0), std::nullopt), Placement::fallbackArea);
}

TEST(VoiceMessagePanelPlacementTest, HeightKeysKeepTheLargerAndStartAtZero)
{
    double value = VoiceHeightKey::defaultValue;
    EXPECT_EQ(value, 0);
    for (const double next : { 120.0, 80.0 })
        value = VoiceHeightKey::reduce(value, next);
    EXPECT_EQ(value, 120);
    EXPECT_EQ(VoiceFooterHeightKey::reduce(40, 64), 64);
}

TEST(VoiceMessagePanelPlacementTest, ContentHeightIgnoresChangesOfAPointOrLess)
{
    EXPECT_EQ(Placement::contentHeight(300, 60, 220), 412);
    EXPECT_EQ(Placement::contentHeight(300, 60, 411.5), std::nullopt);
    EXPECT_EQ(Placement::contentHeight(300, 60, 413), std::nullopt);
    EXPECT_EQ(Placement::contentHeight(300, 60, 410.9), 412);
}

} // namespace
} // namespace lumavert
