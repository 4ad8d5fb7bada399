#include "app/ui/AgentOrb.h"
#include "app/ui/DrawnCheckmark.h"
#include "app/ui/ProgressRing.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Paints an item into a transparent image of its size, at four pixels per point.
QImage paintItem(QQuickPaintedItem& item, QSizeF size)
{
    item.setSize(size);
    QImage image((size * 4).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(4, 4);
    item.paint(&painter);
    painter.end();
    return image;
}

int alphaAt(const QImage& image, QPointF point)
{
    return image.pixelColor((point * 4).toPoint()).alpha();
}

TEST(ProgressRingPaint, TrackAloneAtZeroArcFromTwelveClockwiseAtHalfFullRingAtOne)
{
    ProgressRing ring;
    ring.setColor(Qt::white);
    // On the ring's centre line: top, right, bottom and left.
    const double mid = 8, r = (16 - ProgressRing::lineWidth) / 2;
    const QPointF top(mid, mid - r), right(mid + r, mid), bottom(mid, mid + r), left(mid - r, mid);
    const int faint = int(255 * ProgressRing::trackOpacity);

    struct Case
    {
        double progress;
        bool top, right, bottom, left;
    };
    const Case cases[] = {
        { 0, false, false, false, false },
        { 0.5, true, true, true, false },
        { 1, true, true, true, true },
        // Out of range and not a number are drawn as the nearest sensible fraction.
        { 2, true, true, true, true },
        { -1, false, false, false, false },
        { std::nan(""), false, false, false, false },
    };
    for (const Case& c : cases) {
        ring.setProgress(c.progress);
        const QImage image = paintItem(ring, { 16, 16 });
        const bool expected[] = { c.top, c.right, c.bottom, c.left };
        const QPointF points[] = { top, right, bottom, left };
        for (int i = 0; i < 4; ++i) {
            const int alpha = alphaAt(image, points[i]);
            if (expected[i])
                EXPECT_GT(alpha, 200) << c.progress << " point " << i;
            else
                EXPECT_NEAR(alpha, faint, 12) << c.progress << " point " << i;
        }
        // The hole stays clear.
        EXPECT_EQ(alphaAt(image, { mid, mid }), 0);
    }
    // A quarter covers the upper right only: clockwise from twelve.
    ring.setProgress(0.25);
    const QImage quarter = paintItem(ring, { 16, 16 });
    const QPointF upperRight(mid + r * std::cos(M_PI / 4), mid - r * std::sin(M_PI / 4));
    const QPointF upperLeft(mid - r * std::cos(M_PI / 4), mid - r * std::sin(M_PI / 4));
    EXPECT_GT(alphaAt(quarter, upperRight), 200);
    EXPECT_NEAR(alphaAt(quarter, upperLeft), faint, 12);
}

TEST(AgentOrbPaint, SwellsWithTheVoiceAndHoldsStillUnderReduceMotion)
{
    EXPECT_DOUBLE_EQ(AgentOrb::radius(24, 0, false), 12 * 0.72);
    EXPECT_DOUBLE_EQ(AgentOrb::radius(24, 1, false), 12);
    EXPECT_DOUBLE_EQ(AgentOrb::radius(24, 5, false), 12);
    EXPECT_DOUBLE_EQ(AgentOrb::radius(24, 1, true), AgentOrb::radius(24, 0, true));
    EXPECT_DOUBLE_EQ(AgentOrb::turn(10, true, true), 0);
    EXPECT_GT(AgentOrb::turn(1, true, false), AgentOrb::turn(1, false, false));

    ThemeRuntime::update(ThemePalette::sky, std::nullopt);
    AgentOrb orb;
    orb.setSize(24);
    orb.setFrameTime(3);
    orb.setLevel(0);
    const QImage quiet = paintItem(orb, { 24, 24 });
    orb.setLevel(1);
    const QImage loud = paintItem(orb, { 24, 24 });
    // Just inside the loud sphere's edge: painted only when the voice is loud.
    const QPointF nearEdge(12 + 11.2, 12);
    EXPECT_EQ(alphaAt(quiet, nearEdge), 0);
    EXPECT_GT(alphaAt(loud, nearEdge), 200);
    EXPECT_GT(alphaAt(quiet, { 12, 12 }), 250);

    // Still: two moments and two levels draw the same picture.
    orb.setReduceMotion(true);
    orb.setFrameTime(1);
    const QImage still = paintItem(orb, { 24, 24 });
    orb.setFrameTime(7);
    orb.setLevel(0);
    EXPECT_EQ(paintItem(orb, { 24, 24 }), still);
    // Moving, the colours turn with time.
    orb.setReduceMotion(false);
    orb.setLevel(0.5);
    orb.setFrameTime(1);
    const QImage first = paintItem(orb, { 24, 24 });
    orb.setFrameTime(1.5);
    EXPECT_NE(paintItem(orb, { 24, 24 }), first);
    ThemeRuntime::update(ThemePalette::lumavert, std::nullopt);
}

TEST(DrawnCheckmarkPaint, DrawsFromItsLeftEndInInkOrTheGradient)
{
    const QPainterPath tick = DrawnCheckmark::shape(QRectF(0, 0, 100, 100));
    ASSERT_EQ(tick.elementCount(), 3);
    EXPECT_EQ(QPointF(tick.elementAt(0)), QPointF(6, 56));
    EXPECT_EQ(QPointF(tick.elementAt(1)), QPointF(38, 86));
    EXPECT_EQ(QPointF(tick.elementAt(2)), QPointF(96, 16));

    ThemeRuntime::update(ThemePalette::sky, std::nullopt);
    DrawnCheckmark check;
    check.setInk(QColor(20, 20, 20));
    const QPointF start(13 * 0.06 + 0.3, 13 * 0.56), end(13 * 0.96 - 0.4, 13 * 0.16 + 0.4);
    check.setProgress(0);
    const QImage none = paintItem(check, { 13, 13 });
    EXPECT_EQ(alphaAt(none, start), 0);
    check.setProgress(0.3);
    const QImage partly = paintItem(check, { 13, 13 });
    EXPECT_GT(alphaAt(partly, start), 150);
    EXPECT_EQ(alphaAt(partly, end), 0);
    check.setProgress(1);
    const QImage whole = paintItem(check, { 13, 13 });
    EXPECT_GT(alphaAt(whole, end), 100);

    // Quiet: the ink alone. Other styles: the AI gradient, so the two ends differ.
    check.setPillStyle(QStringLiteral("quiet"));
    const QImage quiet = paintItem(check, { 13, 13 });
    EXPECT_EQ(quiet.pixelColor((start * 4).toPoint()).rgb() & 0xFFFFFF, 0x141414u);
    check.setPillStyle(QStringLiteral("color"));
    const QImage colour = paintItem(check, { 13, 13 });
    EXPECT_NE(colour.pixelColor((start * 4).toPoint()).rgb(),
        colour.pixelColor((QPointF(13 * 0.9, 13 * 0.23) * 4).toPoint()).rgb());
    EXPECT_NE(colour.pixelColor((start * 4).toPoint()).rgb() & 0xFFFFFF, 0x141414u);
    ThemeRuntime::update(ThemePalette::lumavert, std::nullopt);
}

} // namespace
} // namespace lumavert
