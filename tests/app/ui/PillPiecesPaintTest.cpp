#include "app/ui/AgentOrb.h"
#include "app/ui/DrawnCheckmark.h"
#include "app/ui/ProgressRing.h"
#include "app/ui/ThemeRuntime.h"
#include "tests/support/TestSupport.h"

#include <QPainter>

#include <chrono>
#include <functional>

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

TEST(AgentOrbPaint, theLayersFollowTheVoiceTheThinkingAndTheSize)
{
    using Inputs = AgentOrb::Inputs;
    const auto at = [](double smoothed, double thinking, bool motionOff, double breath = 1.02) {
        Inputs in;
        in.smoothed = smoothed;
        in.thinking = thinking;
        in.motionOff = motionOff;
        in.slowTurn = 40;
        in.fastTurn = 200;
        in.rimTurn = 300;
        in.breath = breath;
        return AgentOrb::layers(in);
    };
    // Out-of-range levels clamp: silence hides the ring, full voice swells everything.
    EXPECT_EQ(at(-0.5, 0, false), at(0, 0, false));
    EXPECT_EQ(at(3, 0, false), at(1, 0, false));
    EXPECT_DOUBLE_EQ(at(0, 0, false).ringOpacity, 0);
    const AgentOrb::Layers loud = at(1, 0, false);
    EXPECT_DOUBLE_EQ(loud.ringScale, 1.35);
    EXPECT_DOUBLE_EQ(loud.ringOpacity, 0.8);
    EXPECT_DOUBLE_EQ(loud.orbScale, 1.18 * 1.02);
    EXPECT_DOUBLE_EQ(loud.ringRotation, -40);
    EXPECT_DOUBLE_EQ(loud.fastOpacity, 0);
    EXPECT_DOUBLE_EQ(loud.arcOpacity, 0);
    // Thinking: no ring whatever the level, the sphere breathes alone.
    const AgentOrb::Layers thinking = at(1, 1, false);
    EXPECT_DOUBLE_EQ(thinking.ringOpacity, 0);
    EXPECT_DOUBLE_EQ(thinking.fastOpacity, 1);
    EXPECT_DOUBLE_EQ(thinking.arcOpacity, 1);
    EXPECT_DOUBLE_EQ(thinking.orbScale, 1.02);
    EXPECT_DOUBLE_EQ(thinking.glowScale, 1.02);
    EXPECT_DOUBLE_EQ(thinking.arcRotation, 300);
    // Thinking with motion off: shown, standing still, unscaled.
    const AgentOrb::Layers still = at(0.5, 1, true);
    EXPECT_DOUBLE_EQ(still.fastOpacity, 1);
    EXPECT_DOUBLE_EQ(still.arcOpacity, 1);
    EXPECT_DOUBLE_EQ(still.slowRotation, 0);
    EXPECT_DOUBLE_EQ(still.fastRotation, 0);
    EXPECT_DOUBLE_EQ(still.arcRotation, 0);
    EXPECT_DOUBLE_EQ(still.orbScale, 1);
    EXPECT_DOUBLE_EQ(still.glowScale, 1);
    // The ring still follows the voice when nothing moves.
    EXPECT_DOUBLE_EQ(at(0.5, 0, true).ringOpacity, 0.4);
    // At 24 points.
    EXPECT_NEAR(loud.swirlBlur, 3.36, 1e-12);
    EXPECT_NEAR(loud.glowBlur, 8.4, 1e-12);
    EXPECT_NEAR(loud.highlightRadius, 13.2, 1e-12);
    EXPECT_EQ(loud.highlightCentre, QPointF(0.36 * 24, 0.30 * 24));
}

TEST(AgentOrbPaint, turnsBreathesAndSpringsOnItsClock)
{
    // Each turn is seamless: a whole period comes back to 0.
    EXPECT_DOUBLE_EQ(AgentOrb::slowTurn(2), 90);
    EXPECT_DOUBLE_EQ(AgentOrb::slowTurn(8), 0);
    EXPECT_NEAR(AgentOrb::fastTurn(0.4), 90, 1e-9);
    EXPECT_NEAR(AgentOrb::rimTurn(0.3), 90, 1e-9);
    // The breath goes 0.97 → 1.04 → 0.97 every 0.7 s, and settles to 1 in 0.25 s after.
    EXPECT_DOUBLE_EQ(AgentOrb::breathThinking(0), 0.97);
    EXPECT_NEAR(AgentOrb::breathThinking(0.7), 1.04, 1e-9);
    EXPECT_NEAR(AgentOrb::breathThinking(1.4), 0.97, 1e-9);
    EXPECT_NEAR(AgentOrb::breathThinking(0.35), 1.005, 1e-9);
    EXPECT_DOUBLE_EQ(AgentOrb::breathSettling(1.04, 0), 1.04);
    EXPECT_DOUBLE_EQ(AgentOrb::breathSettling(1.04, 0.25), 1.0);
    // The spring overshoots a little (damping 0.7) and has settled within a few tenths.
    double peak = 0;
    for (double t = 0; t < 0.3; t += 0.002)
        peak = std::max(peak, AgentOrb::springValue(0, 0, 1, t));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.06);
    EXPECT_NEAR(AgentOrb::springValue(0, 0, 1, 0.4), 1, 0.005);
    EXPECT_NEAR(AgentOrb::springVelocity(0, 0, 1, 0.4), 0, 0.5);

    // On the item: a new level retargets the spring, clamped.
    AgentOrb orb;
    orb.setFrameTime(10);
    orb.setLevel(3);
    EXPECT_DOUBLE_EQ(orb.inputsAt(10).smoothed, 0);
    EXPECT_NEAR(orb.inputsAt(11).smoothed, 1, 1e-6);
    orb.setFrameTime(11);
    orb.setLevel(-0.5);
    EXPECT_NEAR(orb.inputsAt(12).smoothed, 0, 1e-6);
    // Thinking eases in over 0.35 s.
    orb.setThinking(true);
    EXPECT_NEAR(orb.inputsAt(11).thinking, 0, 1e-9);
    EXPECT_NEAR(orb.inputsAt(11 + AgentOrb::thinkingEase).thinking, 1, 1e-9);
}

TEST(AgentOrbPaint, drawsThePalettesColoursAndHoldsStillWithoutMotion)
{
    ThemeRuntime::update(ThemePalette::sky, std::nullopt);
    AgentOrb orb;
    orb.setSize(24);
    orb.setFrameTime(3);
    const QImage sky = paintItem(orb, { 48, 48 });
    EXPECT_GT(alphaAt(sky, { 24, 24 }), 250);
    // Nothing painted far outside the glow.
    EXPECT_EQ(alphaAt(sky, { 1, 1 }), 0);
    ThemeRuntime::update(ThemePalette::lumavert, std::nullopt);
    orb.update();
    EXPECT_NE(paintItem(orb, { 48, 48 }), sky) << "a palette change shows at the next paint";

    // The ring, just outside the swollen sphere, shows only with the voice.
    orb.setLevel(0);
    orb.setFrameTime(5);
    const QImage quiet = paintItem(orb, { 48, 48 });
    orb.setLevel(1);
    orb.setFrameTime(6);
    const QImage loud = paintItem(orb, { 48, 48 });
    const QPointF onRing(24 + 12 * 1.35 * 1.18, 24);
    EXPECT_GT(alphaAt(loud, onRing), alphaAt(quiet, onRing) + 40);

    // Still and thinking: two moments draw one picture; moving, they differ.
    orb.setThinking(true);
    orb.setReduceMotion(true);
    orb.setFrameTime(8);
    const QImage first = paintItem(orb, { 48, 48 });
    orb.setFrameTime(8.7);
    EXPECT_EQ(paintItem(orb, { 48, 48 }), first);
    orb.setReduceMotion(false);
    const QImage moving = paintItem(orb, { 48, 48 });
    orb.setFrameTime(9.1);
    EXPECT_NE(paintItem(orb, { 48, 48 }), moving);
}

// From frame to frame the blurred glow and swirls only turn and scale: they are blurred again only
// when their look changes (size, palette), not at every frame of the turn or the breath.
TEST(AgentOrbPaint, aTurningOrbBlursItsDiscsOnlyWhenItsLookChanges)
{
    AgentOrb orb;
    orb.setSize(24);
    orb.setFrameTime(1);
    const QImage first = paintItem(orb, { 48, 48 });
    const int made = AgentOrb::discsBlurred();
    struct Step
    {
        const char* name;
        std::function<void()> change;
        bool blursAgain;
    };
    const Step steps[] = {
        { "turned", [&] { orb.setFrameTime(2.5); }, false },
        { "thinking and breathing",
            [&] {
                orb.setThinking(true);
                orb.setFrameTime(3.2);
            },
            false },
        { "with the voice",
            [&] {
                orb.setLevel(0.8);
                orb.setFrameTime(4);
            },
            false },
        { "another size", [&] { orb.setSize(30); }, true },
    };
    int before = made;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        paintItem(orb, { 60, 60 });
        EXPECT_EQ(AgentOrb::discsBlurred() > before, step.blursAgain);
        before = AgentOrb::discsBlurred();
    }
    // The turn still shows: another orb draws the same moment alike and another moment not.
    AgentOrb again;
    again.setSize(24);
    again.setFrameTime(1);
    EXPECT_EQ(paintItem(again, { 48, 48 }), first);
    again.setFrameTime(3);
    EXPECT_NE(paintItem(again, { 48, 48 }), first);
}

// The silent, unthinking orb stands still, so that a shown window at rest draws nothing; the voice
// and the thinking move it at the full rate.
TEST(AgentOrbPaint, theSilentOrbStandsStillAndTheVoiceOrTheThinkingMoveIt)
{
    struct Case
    {
        const char* name;
        std::function<void(AgentOrb&)> set;
        bool moving;
    };
    const Case cases[] = {
        { "silent", [](AgentOrb&) {}, false },
        { "with the voice", [](AgentOrb& orb) { orb.setLevel(0.6); }, true },
        { "thinking", [](AgentOrb& orb) { orb.setThinking(true); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentOrb orb;
        orb.setSize(20);
        c.set(orb);
        EXPECT_EQ(orb.animating(), c.moving);
        if (c.moving) {
            EXPECT_EQ(orb.frameInterval(), AgentOrb::fullRate);
        }
    }
    // Once the voice falls silent and its ease is over, the clock stops again.
    AgentOrb orb;
    orb.setLevel(0.6);
    orb.setLevel(0);
    EXPECT_TRUE(orb.animating()) << "easing back";
    EXPECT_TRUE(test::spinUntil([&] { return !orb.animating(); }, 3000));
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
