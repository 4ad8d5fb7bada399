#include "base/Palettes.h"
#include "core/foundation/ColorStandard.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lumavert;

TEST(ContrastTest, WcagRatio)
{
    EXPECT_DOUBLE_EQ(Contrast::ratio(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(0x4B56B2, 0x4B56B2), 1.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(0x123456, 0xABCDEF), Contrast::ratio(0xABCDEF, 0x123456));
    EXPECT_DOUBLE_EQ(
        ColorStandard::contrastRatio(0x777777, 0xFFFFFF), Contrast::ratio(0xFFFFFF, 0x777777));
    // #777777 on white is the classic 4.48:1.
    EXPECT_NEAR(Contrast::ratio(0x777777, 0xFFFFFF), 4.48, 0.01);
}

TEST(ContrastTest, ReadableInkOnTheBrandPrimaries)
{
    EXPECT_EQ(ColorStandard::readableInk(0x4B56B2), 0xFFFFFFu);
    EXPECT_EQ(ColorStandard::readableInk(0xBDC2FF), ColorStandard::ink);
    EXPECT_EQ(ColorStandard::readableInk(0x000000), 0xFFFFFFu);
    EXPECT_EQ(ColorStandard::readableInk(0xFFFFFF), ColorStandard::ink);
}

TEST(NeutralSurfacesTest, TintedRolesLeanThreePercentTowardsTheTint)
{
    using NeutralSurfaces::Role;
    EXPECT_EQ(NeutralSurfaces::color(Role::canvas, false, 0x4B56B2), 0xF6F6F8u);
    for (Role role : { Role::surface, Role::ink, Role::hairline }) {
        EXPECT_EQ(NeutralSurfaces::color(role, false, 0x4B56B2),
            NeutralSurfaces::color(role, false, 0x000000));
        EXPECT_EQ(NeutralSurfaces::color(role, true, 0xFF0000),
            NeutralSurfaces::color(role, true, 0x00FF00));
    }
    EXPECT_EQ(NeutralSurfaces::color(Role::surface, true, 0), 0x242427u);
    EXPECT_NE(NeutralSurfaces::color(Role::selection, true, 0xFFFFFF), 0x313135u);
    EXPECT_EQ(NeutralSurfaces::mix(0x000000, 0x010101, 0.5), 0x010101u);
    EXPECT_EQ(NeutralSurfaces::mix(0x102030, 0xF0E0D0, 0.0), 0x102030u);
    EXPECT_EQ(NeutralSurfaces::mix(0x102030, 0xF0E0D0, 1.0), 0xF0E0D0u);
}

TEST(PaletteSpecsTest, KeysInOrderWithTheirOwnPrimariesAndFourGradientStops)
{
    const auto& all = PaletteSpecs::all();
    QStringList keys;
    for (const auto& [key, spec] : all) {
        keys << key;
        EXPECT_EQ(spec.ai.size(), 4u) << key.toStdString();
    }
    EXPECT_EQ(keys,
        (QStringList { "lumavert", "sky", "teal", "sage", "lavender", "pink", "cosmic", "midnight",
            "graphite", "accentBlue", "accentPurple", "accentPink", "accentRed", "accentOrange",
            "accentYellow", "accentGreen" }));
    EXPECT_EQ(PaletteSpecs::sky().light.primary, 0x006591u);
    EXPECT_EQ(PaletteSpecs::accentYellow().dark.primary, 0xF0C039u);
    EXPECT_EQ(PaletteSpecs::graphite().ai.front(), 0x525252u);
    EXPECT_EQ(PaletteSpecs::lumavert().dark.onPrimary, 0x182381u);
    EXPECT_EQ(PaletteSpecs::lumavert().light.outlineVariant, 0xC7C5D0u);
}

TEST(PaletteSpecsTest, GraphiteIsGrey)
{
    for (const PaletteSpec::Roles& roles :
        { PaletteSpecs::graphite().light, PaletteSpecs::graphite().dark })
        for (Color c : { roles.primaryContainer, roles.tertiary, roles.surface, roles.outline }) {
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            EXPECT_LE(std::max({ r, g, b }) - std::min({ r, g, b }), 1) << std::hex << c;
        }
}

// Text roles must stay readable on their backgrounds in every palette and appearance.
TEST(PaletteSpecsTest, EveryPaletteKeepsItsTextRolesReadable)
{
    for (const auto& [key, spec] : PaletteSpecs::all()) {
        for (bool dark : { false, true }) {
            SCOPED_TRACE(key.toStdString() + (dark ? " dark" : " light"));
            const PaletteSpec::Roles& r = dark ? spec.dark : spec.light;
            EXPECT_GE(Contrast::ratio(r.onPrimary, r.primary), 4.5);
            EXPECT_GE(Contrast::ratio(r.onPrimaryContainer, r.primaryContainer), 4.5);
            EXPECT_GE(Contrast::ratio(r.onSecondaryContainer, r.secondaryContainer), 4.5);
            for (Color surface : { r.surface, r.surfaceContainerLow, r.surfaceContainer,
                     r.surfaceContainerHigh, r.surfaceContainerHighest }) {
                EXPECT_GE(Contrast::ratio(r.onSurface, surface), 7.0);
                EXPECT_GE(Contrast::ratio(r.onSurfaceVariant, surface), 4.5);
            }
            EXPECT_GE(Contrast::ratio(r.primary, r.surface), 3.0);
            EXPECT_GE(Contrast::ratio(r.outline, r.surface), 3.0);
        }
    }
}
