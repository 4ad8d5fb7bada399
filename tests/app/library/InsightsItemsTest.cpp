#include "app/library/GradientText.h"
#include "app/library/PassingLight.h"
#include "app/library/SegmentBar.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(SegmentBarTest, SegmentsShareTheRoomLeftByTheGapsWithAFloor)
{
    struct Case
    {
        double width;
        std::vector<double> fractions;
        double spacing;
        double minimum;
        std::vector<double> widths;
    };
    const Case cases[] = {
        // Three segments, two gaps of 2: 300 - 4 = 296 to share.
        { 300, { 0.5, 0.25, 0.25 }, 2, 2, { 148, 74, 74 } },
        // A sliver keeps the floor.
        { 300, { 0.999, 0.001 }, 2, 2, { 298 * 0.999, 2 } },
        // A share bar: one fill of 0.004 at 1000 wide stays 4 wide.
        { 1000, { 0.004 }, 0, 4, { 4 } },
        { 200, {}, 2, 2, {} },
    };
    for (const Case& c : cases) {
        const std::vector<double> got
            = SegmentBar::widths(c.width, c.fractions, c.spacing, c.minimum);
        ASSERT_EQ(got.size(), c.widths.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.widths[i]) << c.width << " #" << i;
    }
}

TEST(PassingLightTest, BandTravelsFromBeforeTheTextToPastIt)
{
    const PassingLight::Travel band = PassingLight::travel(100);
    EXPECT_DOUBLE_EQ(band.bandWidth, 50);
    EXPECT_DOUBLE_EQ(band.from, -25);
    EXPECT_DOUBLE_EQ(band.to, 125);
}

TEST(PassingLightTest, AZeroWidthCarriesNoAnimationAndTheNextWidthStartsOne)
{
    PassingLight light;
    light.setText(QStringLiteral("Weekly report"));
    light.setSize(QSizeF(0, 16));
    EXPECT_FALSE(light.animating());
    light.setSize(QSizeF(80, 16));
    EXPECT_TRUE(light.animating());
    EXPECT_DOUBLE_EQ(light.bandCentre(), -20);
    light.setSize(QSizeF(0, 16));
    EXPECT_FALSE(light.animating());
}

TEST(GradientTextTest, ShrinksToFitButNotBelowItsFloor)
{
    QFont font;
    font.setPixelSize(44);
    const QString text = QStringLiteral("12h 30m");
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    EXPECT_DOUBLE_EQ(GradientText::fit(text, font, natural + 1, 0.6), 44);
    const double fitted = GradientText::fit(text, font, natural * 0.8, 0.6);
    EXPECT_LT(fitted, 44);
    EXPECT_GE(fitted, 44 * 0.6);
    EXPECT_DOUBLE_EQ(GradientText::fit(text, font, 10, 0.6), qRound(44 * 0.6));
}

} // namespace
} // namespace lumavert
