#include "app/ui/DesignTokens.h"
#include "base/Palettes.h"
#include "core/foundation/ColorStandard.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using DesignTokens::Token;

unsigned rgbOf(const QColor& color)
{
    return color.rgb() & 0xFFFFFFu;
}

// A palette whose primaries are chosen per case; everything else is the brand palette.
PaletteSpec withPrimaries(Color light, Color dark)
{
    PaletteSpec spec = PaletteSpecs::lumavert();
    spec.light.primary = light;
    spec.dark.primary = dark;
    return spec;
}

struct AccentCase
{
    Color primary;
    bool dark;
    Color expected;
};

class AccentTest : public ::testing::TestWithParam<AccentCase>
{
};

TEST_P(AccentTest, GreysOnlyGlaringPrimariesInDark)
{
    const auto& c = GetParam();
    const PaletteSpec spec = withPrimaries(c.primary, c.primary);
    EXPECT_EQ(DesignTokens::resolve(Token::accent, c.dark, spec), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Luma, AccentTest,
    ::testing::Values(AccentCase { 0xD9D9D9, true, 0x8E8E93 }, // luma 0.851
        AccentCase { 0xD8D8D8, true, 0xD8D8D8 }, // luma 0.847
        AccentCase { 0xFFFFFF, false, 0xFFFFFF }, // light never consults luma
        AccentCase { 0x275CB0, true, 0x275CB0 }));

struct InkCase
{
    Color primary;
    Color expected;
};

class InkOnPrimaryTest : public ::testing::TestWithParam<InkCase>
{
};

TEST_P(InkOnPrimaryTest, PicksTheInkWithMoreContrast)
{
    EXPECT_EQ(DesignTokens::inkOnPrimary(GetParam().primary), GetParam().expected);
    const PaletteSpec spec = withPrimaries(GetParam().primary, 0x000000);
    EXPECT_EQ(DesignTokens::resolve(Token::inkOnPrimary, false, spec), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Contrast, InkOnPrimaryTest,
    ::testing::Values(InkCase { 0xFFD340, 0x111113 }, InkCase { 0x3366FF, 0xFFFFFF },
        InkCase { 0x777777, 0xFFFFFF }, InkCase { 0x7A7A7A, 0x111113 }));

TEST(DesignTokens, PaletteRolesFollowTheDrawingAppearance)
{
    const PaletteSpec& spec = PaletteSpecs::sky();
    EXPECT_EQ(DesignTokens::resolve(Token::primary, false, spec), spec.light.primary);
    EXPECT_EQ(DesignTokens::resolve(Token::primary, true, spec), spec.dark.primary);
    EXPECT_EQ(
        DesignTokens::resolve(Token::primaryContainer, true, spec), spec.dark.primaryContainer);
    EXPECT_EQ(DesignTokens::resolve(Token::onPrimaryContainer, false, spec),
        spec.light.onPrimaryContainer);
    // The same token, two appearances at once.
    EXPECT_EQ(DesignTokens::resolve(Token::surface, false, spec), 0xFFFFFFu);
    EXPECT_EQ(DesignTokens::resolve(Token::surface, true, spec), 0x242427u);
    // Canvas leans 3% towards the primary; ink does not.
    EXPECT_EQ(DesignTokens::resolve(Token::canvas, false, spec),
        NeutralSurfaces::color(NeutralSurfaces::Role::canvas, false, spec.light.primary));
    EXPECT_EQ(DesignTokens::resolve(Token::ink, true, spec), 0xEDEDEFu);
}

TEST(DesignTokens, StatusColoursIgnoreThePalette)
{
    for (const auto& [name, spec] : PaletteSpecs::all()) {
        EXPECT_EQ(DesignTokens::resolve(Token::success, true, spec), 0x44CF7Au)
            << name.toStdString();
        EXPECT_EQ(DesignTokens::resolve(Token::warning, false, spec), 0x905600u);
        EXPECT_EQ(DesignTokens::resolve(Token::danger, false, spec), 0xCA0014u);
        EXPECT_EQ(DesignTokens::resolve(Token::danger, true, spec), 0xFF756Du);
    }
}

TEST(DesignTokens, LevelFillSteps)
{
    const PaletteSpec& spec = PaletteSpecs::teal();
    const QColor hairline = DesignTokens::color(Token::hairline, false, spec);
    struct Case
    {
        int level;
        double alpha;
    };
    for (const Case c : { Case { 0, -1 }, Case { -3, -1 }, Case { 1, 0.18 }, Case { 2, 0.38 },
             Case { 3, 0.62 }, Case { 4, 1.0 }, Case { 9, 1.0 } }) {
        const QColor fill = DesignTokens::levelFill(c.level, false, spec);
        if (c.alpha < 0) {
            EXPECT_EQ(fill, hairline) << c.level;
            continue;
        }
        EXPECT_EQ(fill.rgb() & 0xFFFFFF, spec.light.primary) << c.level;
        EXPECT_NEAR(fill.alphaF(), c.alpha, 0.004) << c.level;
    }
}

TEST(DesignTokens, GradientSamplesClampAndInterpolate)
{
    const std::vector<Color> stops { 0x000000, 0x204060, 0x80A0C0, 0xFFFFFF };
    struct Case
    {
        double position;
        double opacity;
        QColor expected;
    };
    const Case cases[] = {
        { 0.0, 1.0, QColor(0, 0, 0) },
        { 0.5, 1.0, QColor(0x50, 0x70, 0x90) }, // midpoint of the second and third stops
        { -2.0, 1.0, QColor(0, 0, 0) },
        { 7.0, 0.5, QColor(255, 255, 255, 128) },
        { 1.0, 1.0, QColor(255, 255, 255) },
        { 1.0 / 6, 1.0, QColor(0x10, 0x20, 0x30) },
    };
    for (const auto& c : cases) {
        const QColor got = DesignTokens::gradientColor(stops, c.position, c.opacity);
        EXPECT_EQ(got.red(), c.expected.red()) << c.position;
        EXPECT_EQ(got.green(), c.expected.green()) << c.position;
        EXPECT_EQ(got.blue(), c.expected.blue()) << c.position;
        EXPECT_NEAR(got.alphaF(), c.expected.alphaF(), 0.01) << c.position;
    }
}

TEST(DesignTokens, NeutralGradientsHaveSmallChannelSpreads)
{
    EXPECT_TRUE(DesignTokens::isNeutral({ 0x808080, 0x8F9A8F }));
    EXPECT_FALSE(DesignTokens::isNeutral({ 0x808080, 0x808098 }));
    EXPECT_TRUE(DesignTokens::isNeutral({}));
    EXPECT_FALSE(DesignTokens::isNeutral({ 0xF69D0F, 0xF22367, 0xFF4DC6, 0x0095ED }));
}

TEST(DesignTokens, FloatingInkAndAccentFill)
{
    const QColor dark = DesignTokens::floatingInk(0.5, true);
    EXPECT_EQ(rgbOf(dark), 0xFFFFFFu);
    EXPECT_NEAR(dark.alphaF(), 0.5, 0.004);
    const QColor light = DesignTokens::floatingInk(0.14, false);
    EXPECT_EQ(rgbOf(light), 0x141414u);
    EXPECT_NEAR(light.alphaF(), 0.14, 0.004);

    const std::vector<Color> stops { 0x000000, 0x640000, 0xC80000, 0xFF0000 };
    const QColor soft = DesignTokens::accentFill(PillStyle::soft, false, stops);
    const QColor color = DesignTokens::accentFill(PillStyle::color, false, stops);
    const QColor quiet = DesignTokens::accentFill(PillStyle::quiet, true, stops);
    EXPECT_EQ(soft.red(), 105); // 0.35 of the way: 0x64 + (0xC8 − 0x64) × 0.05
    EXPECT_NEAR(soft.alphaF(), 0.3, 0.004);
    EXPECT_EQ(rgbOf(color), rgbOf(soft));
    EXPECT_NEAR(color.alphaF(), 0.4, 0.004);
    EXPECT_EQ(quiet, DesignTokens::floatingInk(0.14, true));
}

TEST(DesignTokens, NamesReachEveryToken)
{
    EXPECT_EQ(DesignTokens::tokenNamed(QStringLiteral("ink2")), Token::ink2);
    EXPECT_EQ(DesignTokens::tokenNamed(QStringLiteral("danger")), Token::danger);
    EXPECT_FALSE(DesignTokens::tokenNamed(QStringLiteral("Ink")).has_value());
}

} // namespace
} // namespace lumavert
