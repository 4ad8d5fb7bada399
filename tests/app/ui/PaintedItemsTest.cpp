#include "app/ui/AccentHeadline.h"
#include "app/ui/DesignTokens.h"
#include "app/ui/LumavertGlass.h"
#include "app/ui/LumavertMark.h"
#include "app/ui/LumavertWaveform.h"
#include "app/ui/MiniStyledPill.h"
#include "app/ui/PillGlow.h"
#include "app/ui/ThemeRuntime.h"
#include "app/ui/ThinkingDots.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lumavert {
namespace {

// Paints an item into a transparent image of its size.
QImage paintItem(QQuickPaintedItem& item, QSizeF size)
{
    item.setSize(size);
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    return image;
}

// Rows in a column whose pixel is noticeably drawn.
int paintedRows(const QImage& image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += image.pixelColor(x, y).alpha() > 100 ? 1 : 0;
    return rows;
}

unsigned rgbOfColor(const QColor& color)
{
    return color.rgb() & 0xFFFFFFu;
}

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class PaintedItems : public ::testing::Test
{
protected:
    void SetUp() override { ThemeRuntime::update(ThemePalette::sky, std::nullopt); }
    void TearDown() override { ThemeRuntime::update(ThemePalette::lumavert, std::nullopt); }
};

TEST_F(PaintedItems, WaveformBarsFollowTheLevelAndTheGradient)
{
    // The onboarding's large meter, 4 px bars 6 px apart, still and without ripple.
    LumavertWaveform wave;
    wave.setBars(13);
    wave.setBarWidth(4);
    wave.setGap(6);
    wave.setMaxHeight(44);
    wave.setMinHeight(6);
    wave.setReduceMotion(true);
    EXPECT_EQ(wave.implicitWidth(), 13 * 4 + 12 * 6);
    EXPECT_EQ(wave.implicitHeight(), 44);

    wave.setLevel(0);
    const QImage silent = paintItem(wave, { 124, 44 });
    const int middle = 6 * 10 + 2;
    EXPECT_NEAR(paintedRows(silent, middle), 6, 1);
    EXPECT_NEAR(paintedRows(silent, 2), 6, 1);

    wave.setLevel(1);
    const QImage loud = paintItem(wave, { 124, 44 });
    EXPECT_EQ(paintedRows(loud, middle), 44);
    // Outer bars sit on the envelope's floor: 6 + 38 × 0.12 × 1.25.
    EXPECT_NEAR(paintedRows(loud, 2), 11.7, 1.5);
    // Colours run along the AI gradient, first stop at the first bar, last at the last.
    const auto stops = ThemeRuntime::aiStops();
    EXPECT_TRUE(near(loud.pixelColor(2, 22), QColor::fromRgb(stops.front())))
        << loud.pixelColor(2, 22).name().toStdString();
    EXPECT_TRUE(near(loud.pixelColor(122, 22), QColor::fromRgb(stops.back())));
}

TEST_F(PaintedItems, WaveformTintAndQuietColours)
{
    LumavertWaveform wave;
    wave.setReduceMotion(true);
    wave.setLevel(1);
    wave.setTint(QColor(0, 200, 0));
    wave.setPillStyle(QStringLiteral("quiet"));
    QImage image = paintItem(wave, { 62, 18 });
    EXPECT_TRUE(near(image.pixelColor(31, 9), QColor(0, 200, 0)));

    wave.setTint(QColor());
    wave.setDark(true);
    image = paintItem(wave, { 62, 18 });
    // The desktop's label colour (white at 85% in dark), not the palette's primary.
    const QColor drawn = image.pixelColor(31, 9);
    EXPECT_TRUE(near(drawn, QColor(255, 255, 255))) << drawn.name().toStdString();
    EXPECT_NEAR(drawn.alphaF(), 0.85, 0.02);
}

TEST_F(PaintedItems, WaveformSmoothsOncePerFrame)
{
    LumavertWaveform wave;
    wave.setFrameTime(100);
    wave.setLevel(1);
    for (int i = 0; i < 5; ++i)
        paintItem(wave, { 62, 18 });
    EXPECT_GT(wave.smoothedLevel(), 0.98);
    wave.setLevel(0);
    paintItem(wave, { 62, 18 });
    EXPECT_NEAR(wave.smoothedLevel(), 0.86 * (1 - std::pow(0.45, 5)), 1e-9);
    // Reduce motion shows the raw level and leaves the smoother alone.
    wave.setReduceMotion(true);
    const double kept = wave.smoothedLevel();
    paintItem(wave, { 62, 18 });
    EXPECT_EQ(wave.smoothedLevel(), kept);
}

TEST_F(PaintedItems, ThinkingDotPhases)
{
    struct Case
    {
        int index;
        double t;
        double offset;
        double opacity;
    };
    // Dot 0 crests a quarter into its 0.9 s cycle; each later dot 0.162 s behind.
    const Case cases[] = {
        { 0, 0.225, -3, 1.0 },
        { 1, 0.225 + 0.162, -3, 1.0 },
        { 2, 0.225 + 0.324, -3, 1.0 },
        { 0, 0.675, 0, 0.6 }, // resting half of the cycle
        { 0, 0.0, 0, 0.6 },
    };
    for (const auto& c : cases) {
        const auto pose = ThinkingDots::pose(c.index, c.t, false);
        EXPECT_NEAR(pose.offset, c.offset, 1e-9) << c.index << " " << c.t;
        EXPECT_NEAR(pose.opacity, c.opacity, 1e-9) << c.index << " " << c.t;
    }
    const auto still = ThinkingDots::pose(2, 0.3, true);
    EXPECT_EQ(still.offset, 0);
    EXPECT_EQ(still.opacity, 0.8);

    // Each dot is raised for half of every cycle.
    int raised = 0;
    for (int step = 0; step < 900; ++step)
        raised += ThinkingDots::pose(1, step / 1000.0, false).offset < 0 ? 1 : 0;
    EXPECT_NEAR(raised, 450, 2);
}

TEST_F(PaintedItems, ThinkingDotsDrawTheGradientEndsRaisedInTurn)
{
    ThinkingDots dots;
    dots.setFrameTime(0.225); // the first dot at its crest
    const QImage image = paintItem(dots, { 25, 18 });
    auto topOf = [&](int x) {
        for (int y = 0; y < 18; ++y) {
            if (image.pixelColor(x, y).alpha() > 100)
                return y;
        }
        return -1;
    };
    EXPECT_LT(topOf(2), topOf(12));
    const auto stops = ThemeRuntime::aiStops();
    EXPECT_TRUE(near(image.pixelColor(2, topOf(2) + 2), QColor::fromRgb(stops.front()), 10));
    EXPECT_TRUE(near(image.pixelColor(22, topOf(22) + 2), QColor::fromRgb(stops.back()), 10));
}

TEST_F(PaintedItems, PillGlowLayersByStyle)
{
    struct Case
    {
        const char* style;
        bool active;
        bool dimmed;
        bool halo, tint, ring;
        double haloOpacity, tintOpacity, ringWidth, ringOpacity;
    };
    const Case cases[] = {
        { "soft", true, false, true, false, true, 0.3, 0, 1.4, 0.9 },
        { "color", true, false, true, true, true, 0.5, 0.1, 1.6, 1.0 },
        { "quiet", true, false, false, false, false, 0, 0, 0, 0 },
        { "color", false, false, false, false, false, 0, 0, 0, 0 },
        { "color", true, true, true, true, true, 0, 0, 1.6, 0 },
    };
    for (const auto& c : cases) {
        const auto l = PillGlow::layers(QString::fromLatin1(c.style), c.active, c.dimmed);
        EXPECT_EQ(l.halo, c.halo) << c.style;
        EXPECT_EQ(l.tint, c.tint) << c.style;
        EXPECT_EQ(l.ring, c.ring) << c.style;
        EXPECT_EQ(l.haloOpacity, c.haloOpacity) << c.style;
        EXPECT_EQ(l.tintOpacity, c.tintOpacity) << c.style;
        EXPECT_EQ(l.ringWidth, c.ringWidth) << c.style;
        EXPECT_EQ(l.ringOpacity, c.ringOpacity) << c.style;
    }
    EXPECT_EQ(PillGlow::ringAngle(1.0, 60, true), 20);
    EXPECT_NEAR(PillGlow::ringAngle(6.0, 60, false), 0, 1e-9);
    EXPECT_NEAR(PillGlow::ringAngle(1.5, 60, false), 90, 1e-9);
    EXPECT_EQ(PillGlow::ringAngle(12345.0, 0, false), 0);
}

TEST_F(PaintedItems, PillGlowRingTakesTheGradientAtItsAngleAndHaloStaysOutside)
{
    PillGlow glow;
    glow.setRadius(20);
    glow.setReduceMotion(true); // ring frozen at 20°
    glow.setPillStyle(QStringLiteral("soft"));
    const double m = glow.margin();
    const QImage image = paintItem(glow, { 200 + 2 * m, 40 + 2 * m });
    const auto stops = ThemeRuntime::aiStops();
    // Clockwise from 20°, the first stop sits at 20°; the right edge (0°) is 20° before the end
    // of the turn, close to the closing first stop again.
    const QColor right = image.pixelColor(int(m + 199), int(m + 20));
    EXPECT_GT(right.alpha(), 100);
    EXPECT_TRUE(near(right, QColor::fromRgb(stops.front()), 60)) << right.name().toStdString();
    // Inside the surface the halo is cut away and soft has no tint: clear.
    EXPECT_EQ(image.pixelColor(int(m + 100), int(m + 20)).alpha(), 0);
    // Outside, within reach, the halo shows faintly.
    const QColor halo = image.pixelColor(int(m + 100), int(m - 3));
    EXPECT_GT(halo.alpha(), 0);
    EXPECT_LT(halo.alpha(), 120);

    glow.setPillStyle(QStringLiteral("quiet"));
    const QImage quiet = paintItem(glow, { 200 + 2 * m, 40 + 2 * m });
    for (int y = 0; y < quiet.height(); y += 3) {
        for (int x = 0; x < quiet.width(); x += 3)
            ASSERT_EQ(quiet.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
}

TEST_F(PaintedItems, ColorGlowTintsTheSurfaceWithPrimary)
{
    PillGlow glow;
    glow.setRadius(20);
    glow.setReduceMotion(true);
    glow.setPillStyle(QStringLiteral("color"));
    glow.setTintColor(QColor(0, 0, 255));
    const double m = glow.margin();
    const QImage image = paintItem(glow, { 200 + 2 * m, 40 + 2 * m });
    const QColor inside = image.pixelColor(int(m + 100), int(m + 20));
    EXPECT_NEAR(inside.alphaF(), 0.1, 0.01);
    EXPECT_GT(inside.blue(), 200);
}

TEST_F(PaintedItems, GlassSurfaceLooks)
{
    const QColor material(250, 250, 250);
    const QColor hairline(200, 200, 200);
    const auto pillDark
        = LumavertGlass::surface(QStringLiteral("pill"), true, {}, material, hairline);
    ASSERT_EQ(pillDark.fills.size(), 1);
    EXPECT_EQ(rgbOfColor(pillDark.fills[0]), 0x1C1C1Eu);
    EXPECT_NEAR(pillDark.fills[0].alphaF(), 0.94, 0.004);
    EXPECT_TRUE(pillDark.shadow);
    const auto pillLight
        = LumavertGlass::surface(QStringLiteral("pill"), false, {}, material, hairline);
    EXPECT_EQ(rgbOfColor(pillLight.fills[0]), 0xF7F7F7u);
    EXPECT_NEAR(pillLight.fills[0].alphaF(), 0.95, 0.004);
    // Tinted is near-black in either scheme, with the tint laid over it.
    const auto tinted
        = LumavertGlass::surface(QStringLiteral("tinted"), false, Qt::red, material, hairline);
    ASSERT_EQ(tinted.fills.size(), 2);
    EXPECT_EQ(rgbOfColor(tinted.fills[0]), 0x1C1C1Eu);
    EXPECT_NEAR(tinted.fills[1].alphaF(), 0.22, 0.004);
    EXPECT_TRUE(tinted.shadow);
    const auto regular
        = LumavertGlass::surface(QStringLiteral("regular"), false, {}, material, hairline);
    EXPECT_FALSE(regular.shadow);
    EXPECT_EQ(regular.stroke, hairline);
    EXPECT_TRUE(LumavertGlass::surface(QStringLiteral("off"), true, {}, material, hairline)
                    .fills.isEmpty());

    struct RimCase
    {
        const char* glass;
        const char* pill;
        std::optional<double> ink;
        double gradient;
    };
    const RimCase rims[] = {
        { "pillPlain", "color", 0.55, 0 },
        { "pill", "quiet", 0.55, 0 },
        { "pill", "soft", 0.3, 0.7 },
        { "pill", "color", 0.3, 0.9 },
        { "regular", "soft", std::nullopt, 0 },
        { "tinted", "soft", std::nullopt, 0 },
    };
    for (const auto& r : rims) {
        const auto rim
            = LumavertGlass::rimFor(QString::fromLatin1(r.glass), QString::fromLatin1(r.pill));
        ASSERT_EQ(rim.has_value(), r.ink.has_value()) << r.glass << " " << r.pill;
        if (rim) {
            EXPECT_EQ(rim->inkOpacity, *r.ink) << r.glass << " " << r.pill;
            EXPECT_EQ(rim->gradientOpacity, r.gradient) << r.glass << " " << r.pill;
        }
    }
}

TEST_F(PaintedItems, GlassShadowFallsBelowAndTheRimCarriesTheGradient)
{
    LumavertGlass surface;
    surface.setGlassStyle(QStringLiteral("pill"));
    surface.setDark(true);
    const double m = surface.margin();
    const QImage image = paintItem(surface, { 200 + 2 * m, 40 + 2 * m });
    const QColor face = image.pixelColor(int(m + 100), int(m + 20));
    EXPECT_TRUE(near(face, QColor(28, 28, 30), 3));
    // Shadow: darker below the surface than above it.
    EXPECT_GT(image.pixelColor(int(m + 100), int(m + 40 + 6)).alpha(),
        image.pixelColor(int(m + 100), int(m - 6)).alpha());

    LumavertGlass rim;
    rim.setRim(true);
    rim.setGlassStyle(QStringLiteral("pill"));
    rim.setPillStyle(QStringLiteral("color"));
    rim.setRadius(20);
    const QImage edge = paintItem(rim, { 200, 40 });
    const auto stops = ThemeRuntime::aiStops();
    const QColor leading = edge.pixelColor(40, 0);
    const QColor trailing = edge.pixelColor(160, 0);
    EXPECT_GT(leading.alpha(), 150);
    EXPECT_FALSE(near(leading, trailing, 20));
    EXPECT_EQ(edge.pixelColor(100, 20).alpha(), 0);

    rim.setPillStyle(QStringLiteral("quiet"));
    const QColor quiet = paintItem(rim, { 200, 40 }).pixelColor(100, 0);
    EXPECT_NEAR(quiet.alphaF(), 0.55, 0.05);
    EXPECT_TRUE(near(quiet, QColor(20, 20, 20), 3));
}

// The floating panels' look: a turning ring with a soft glow inside the edge (none on a
// capsule, never outside), over a surface washed from the top with the AI colour and two
// shadows below it.
TEST_F(PaintedItems, FloatingPanelsHaveTheTurningRimTheSheenAndTheShadow)
{
    struct Case
    {
        bool dark;
        bool capsule;
        bool living;
        double ringWidth;
        double ringOpacity;
        bool glow;
        double glowWidth;
        double glowOpacity;
    };
    const Case cases[] = {
        { true, false, false, 1.2, 0.75, true, 4.2, 0.45 },
        { false, false, false, 1.2, 0.85, true, 4.2, 0.60 },
        { true, true, false, 1.2, 0.75, false, 0, 0 },
        { true, false, true, 1.6, 1.0, true, 4.4, 0.60 },
        { false, false, true, 1.6, 1.0, true, 4.4, 0.85 },
        { false, true, true, 1.6, 1.0, false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dark) + std::to_string(c.capsule) + std::to_string(c.living));
        const auto l = PillGlow::panelLayers(c.dark, c.capsule, c.living);
        EXPECT_FALSE(l.halo);
        EXPECT_TRUE(l.ring);
        EXPECT_EQ(l.ringWidth, c.ringWidth);
        EXPECT_EQ(l.ringOpacity, c.ringOpacity);
        EXPECT_EQ(l.glow, c.glow);
        EXPECT_EQ(l.glowWidth, c.glowWidth);
        EXPECT_EQ(l.glowOpacity, c.glowOpacity);
    }

    PillGlow rim;
    rim.setForm(QStringLiteral("panel"));
    rim.setRadius(22);
    rim.setReduceMotion(true);
    const double m = rim.margin();
    const QImage edge = paintItem(rim, { 300 + 2 * m, 200 + 2 * m });
    const int middle = int(m + 100);
    EXPECT_GT(edge.pixelColor(int(m), middle).alpha(), 100) << "the ring";
    const QColor glow = edge.pixelColor(int(m + 3), middle);
    EXPECT_GT(glow.alpha(), 10) << "the glow inside the edge";
    EXPECT_EQ(edge.pixelColor(int(m - 3), middle).alpha(), 0) << "nothing outside";
    EXPECT_EQ(edge.pixelColor(int(m + 150), middle).alpha(), 0) << "the content stays clear";
    // The turning stops with reduce motion only: the panel form moves by itself.
    rim.setReduceMotion(false);
    EXPECT_TRUE(rim.animating() || !rim.window());

    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark);
        LumavertGlass surface;
        surface.setGlassStyle(QStringLiteral("floating"));
        surface.setDark(dark);
        surface.setRadius(22);
        surface.setMaterialColor(dark ? QColor(30, 30, 32) : QColor(250, 250, 250));
        const double g = surface.margin();
        const QImage face = paintItem(surface, { 300 + 2 * g, 200 + 2 * g });
        const QColor top = face.pixelColor(int(g + 150), int(g + 2));
        const QColor low = face.pixelColor(int(g + 150), int(g + 150));
        EXPECT_GT(low.alpha(), 200) << "opaque enough to hide what is behind";
        EXPECT_FALSE(near(top, low, 2)) << "the sheen at the top";
        const QColor aboveShadow = face.pixelColor(int(g + 150), int(g - 4));
        const QColor belowShadow = face.pixelColor(int(g + 150), int(g + 200 + 6));
        EXPECT_GT(belowShadow.alpha(), aboveShadow.alpha());
        EXPECT_GT(belowShadow.alpha(), 0);
    }
}

// A panel's heights come and go between shows: the glass keeps the shadows it blurred for a
// width and shape, whatever the height, and what it paints from them is what a fresh surface
// paints.
TEST_F(PaintedItems, GlassKeepsItsShadowsByWidthAndShape)
{
    LumavertGlass kept;
    kept.setGlassStyle(QStringLiteral("floating"));
    kept.setMaterialColor(QColor(250, 250, 250));
    struct Step
    {
        double width;
        double height;
        double radius;
        bool dark;
        int made;
    };
    // Two shadow layers each.
    const Step steps[] = {
        { 540, 229, 22, false, 2 },
        { 540, 229, 22, false, 0 },
        { 540, 560, 22, false, 0 },
        // Its lower edge falls elsewhere within a pixel.
        { 540, 560.5, 22, false, 2 },
        { 420, 229, 22, false, 2 },
        { 540, 229, 22, false, 0 },
        // The shadows are black in both looks: only their opacity changes.
        { 540, 229, 22, true, 0 },
        { 540, 229, 12, true, 2 },
        // Too short to have straight sides: made at its own height.
        { 540, 30, 12, true, 2 },
    };
    const double m = kept.margin();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height) + " "
            + std::to_string(step.radius) + " " + std::to_string(step.dark));
        kept.setRadius(step.radius);
        kept.setDark(step.dark);
        const int before = kept.shadowsMade();
        const QSizeF size(step.width + 2 * m, step.height + 2 * m);
        const QImage painted = paintItem(kept, size);
        EXPECT_EQ(kept.shadowsMade() - before, step.made);
        LumavertGlass fresh;
        fresh.setGlassStyle(QStringLiteral("floating"));
        fresh.setMaterialColor(QColor(250, 250, 250));
        fresh.setRadius(step.radius);
        fresh.setDark(step.dark);
        EXPECT_TRUE(painted == paintItem(fresh, size));
    }
}

// The busy look lays the fast gradient over the slow one along the same band: the rim grows
// stronger and its colours move to the fast turn's angle, and nothing shows off the band.
TEST_F(PaintedItems, APanelRimsFastLayerLightsTheBandAtItsOwnAngle)
{
    PillGlow rim;
    rim.setForm(QStringLiteral("panel"));
    rim.setRadius(22);
    rim.setSpeed(PillGlow::panelSpeed);
    // A quarter turn of the fast layer, a small part of the slow one's.
    rim.setFrameTime(0.5);
    const double m = rim.margin();
    const QSize size(int(300 + 2 * m), int(200 + 2 * m));
    const QPoint ring(int(m + 150), int(m));
    const QPoint inside(int(m + 150), int(m + 100));
    const QImage slow = paintItem(rim, size);
    rim.setFastOpacity(1);
    const QImage both = paintItem(rim, size);
    EXPECT_GT(both.pixelColor(ring).alpha(), slow.pixelColor(ring).alpha());
    EXPECT_FALSE(near(both.pixelColor(ring), slow.pixelColor(ring), 20));
    EXPECT_EQ(both.pixelColor(inside).alpha(), 0);

    // Both layers still stand still under reduce motion; the fast one still shows.
    rim.setReduceMotion(true);
    rim.setFastOpacity(0);
    const QImage stillSlow = paintItem(rim, size);
    rim.setFastOpacity(1);
    EXPECT_GT(paintItem(rim, size).pixelColor(ring).alpha(), stillSlow.pixelColor(ring).alpha());
}

TEST_F(PaintedItems, AccentHeadlineFindsTheFirstExactOccurrence)
{
    using R = std::optional<std::pair<int, int>>;
    EXPECT_EQ(
        AccentHeadline::accentRange(QStringLiteral("Say it, say it again"), QStringLiteral("say")),
        R({ 8, 3 }));
    EXPECT_EQ(
        AccentHeadline::accentRange(QStringLiteral("Type it, type it"), QStringLiteral("type")),
        R({ 9, 4 }));
    EXPECT_EQ(AccentHeadline::accentRange(QStringLiteral("Hello"), QStringLiteral("hello")),
        std::nullopt);
    EXPECT_EQ(AccentHeadline::accentRange(QStringLiteral("Hello"), QString()), std::nullopt);
}

TEST_F(PaintedItems, AccentHeadlinePaintsOnlyTheWordInColour)
{
    AccentHeadline headline;
    headline.setText(QStringLiteral("Talk and type"));
    headline.setAccentWord(QStringLiteral("type"));
    headline.setInkColor(QColor(0, 0, 0));
    headline.setFontSize(40);
    const QImage image
        = paintItem(headline, { headline.implicitWidth(), headline.implicitHeight() });
    int coloured = 0, inkLeft = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200)
                continue;
            const bool grey
                = std::abs(c.red() - c.blue()) < 10 && std::abs(c.red() - c.green()) < 10;
            if (!grey)
                coloured += x > image.width() / 2 ? 1 : -1000;
            else if (x < image.width() / 3)
                ++inkLeft;
        }
    }
    EXPECT_GT(coloured, 20);
    EXPECT_GT(inkLeft, 20);

    headline.setAccentWord(QStringLiteral("Type"));
    EXPECT_FALSE(headline.accentFound());
}

TEST_F(PaintedItems, MarkDrawsInItsColourOrTheGradient)
{
    ASSERT_TRUE(LumavertMark::brandImage().has_value());
    EXPECT_FALSE(LumavertMark::load(QStringLiteral(":/no/such/mark.png")).has_value());
    LumavertMark mark;
    mark.setColor(QColor(255, 0, 0));
    const QImage red = paintItem(mark, { 48, 48 });
    int redPixels = 0, otherPixels = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const QColor c = red.pixelColor(x, y);
            if (c.alpha() > 200)
                (near(c, Qt::red, 2) ? redPixels : otherPixels)++;
        }
    }
    EXPECT_GT(redPixels, 100);
    EXPECT_EQ(otherPixels, 0);

    mark.setColor(QColor());
    const QImage gradient = paintItem(mark, { 48, 48 });
    QSet<QRgb> colours;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (gradient.pixelColor(x, y).alpha() == 255)
                colours.insert(gradient.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 10);

    // Without its image the mark falls back to the pencil symbol in its colour.
    mark.setColor(QColor(0, 0, 255));
    mark.setSize({ 48, 48 });
    QImage fallback(48, 48, QImage::Format_ARGB32_Premultiplied);
    fallback.fill(Qt::transparent);
    QPainter painter(&fallback);
    mark.paintWith(&painter, std::nullopt);
    painter.end();
    int blue = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            blue += near(fallback.pixelColor(x, y), Qt::blue, 2)
                && fallback.pixelColor(x, y).alpha() > 200;
    }
    EXPECT_GT(blue, 30);
}

TEST_F(PaintedItems, MiniaturePillsByStyle)
{
    const double heights[] = { 4.5, 6.625, 8.75, 10.875, 13, 10.875, 8.75, 6.625, 4.5 };
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(MiniStyledPill::barHeight(i), heights[i], 1e-9) << i;
    const auto soft = MiniStyledPill::look(QStringLiteral("soft"));
    const auto color = MiniStyledPill::look(QStringLiteral("color"));
    const auto quiet = MiniStyledPill::look(QStringLiteral("quiet"));
    EXPECT_TRUE(soft.gradientBars && soft.ring && !soft.primaryFill);
    EXPECT_EQ(soft.ringWidth, 1.1);
    EXPECT_EQ(soft.ringOpacity, 0.7);
    EXPECT_EQ(soft.glowOpacity, 0.25);
    EXPECT_TRUE(color.primaryFill);
    EXPECT_EQ(color.ringWidth, 1.6);
    EXPECT_EQ(color.ringOpacity, 1.0);
    EXPECT_EQ(color.glowOpacity, 0.5);
    EXPECT_FALSE(quiet.gradientBars || quiet.ring || quiet.primaryFill);
    EXPECT_EQ(quiet.glowOpacity, 0);

    // Quiet: ink bars, a faint outline and nothing outside the capsule.
    MiniStyledPill pill;
    pill.setPillStyle(QStringLiteral("quiet"));
    pill.setSurfaceColor(Qt::white);
    pill.setInkColor(QColor(10, 10, 10));
    pill.setInk3Color(QColor(100, 100, 100));
    const QImage image = paintItem(pill, { 84, 50 });
    EXPECT_TRUE(near(image.pixelColor(42, 25), QColor(10, 10, 10), 4)); // the middle bar
    EXPECT_EQ(image.pixelColor(42, 10).alpha(), 0); // above the capsule: no glow
    pill.setPillStyle(QStringLiteral("soft"));
    EXPECT_GT(paintItem(pill, { 84, 50 }).pixelColor(42, 10).alpha(), 0);
}

} // namespace
} // namespace lumavert
