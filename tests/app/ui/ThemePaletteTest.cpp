#include "app/ui/ThemePalette.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/PillStyle.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(ThemeChoices, RawValuesMatchExactly)
{
    for (const ThemePalette p : ThemePalettes::allCases)
        EXPECT_EQ(ThemePalettes::fromRawValue(ThemePalettes::rawValue(p)), p);
    EXPECT_FALSE(ThemePalettes::fromRawValue(QStringLiteral("Sky")).has_value());
    EXPECT_FALSE(ThemePalettes::fromRawValue(QString()).has_value());
    EXPECT_FALSE(PillStyles::fromRawValue(QString()).has_value());
    EXPECT_EQ(PillStyles::fromRawValue(QStringLiteral("quiet")), PillStyle::quiet);
    EXPECT_EQ(AppearanceModes::fromRawValue(QStringLiteral("dark")), AppearanceMode::dark);
    EXPECT_FALSE(AppearanceModes::fromRawValue(QStringLiteral("Dark")).has_value());
    EXPECT_EQ(ThemePalettes::displayName(ThemePalette::lavender), QStringLiteral("Lavender"));
    EXPECT_EQ(ThemePalettes::displayName(ThemePalette::system), QStringLiteral("System"));
    EXPECT_EQ(PillStyles::displayName(PillStyle::color), QStringLiteral("Color"));
}

TEST(ThemeChoices, AccentIndexTable)
{
    struct Case
    {
        std::optional<QVariant> stored;
        const PaletteSpec& expected;
    };
    const Case cases[] = {
        { std::nullopt, PaletteSpecs::accentBlue() },
        { QVariant(qint64(-1)), PaletteSpecs::graphite() },
        { QVariant(qint64(0)), PaletteSpecs::accentRed() },
        { QVariant(qint64(1)), PaletteSpecs::accentOrange() },
        { QVariant(qint64(2)), PaletteSpecs::accentYellow() },
        { QVariant(qint64(3)), PaletteSpecs::accentGreen() },
        { QVariant(qint64(4)), PaletteSpecs::accentBlue() },
        { QVariant(5), PaletteSpecs::accentPurple() },
        { QVariant(qint64(6)), PaletteSpecs::accentPink() },
        { QVariant(qint64(7)), PaletteSpecs::accentBlue() },
        { QVariant(QStringLiteral("5")), PaletteSpecs::accentBlue() },
        { QVariant(5.0), PaletteSpecs::accentBlue() },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(&ThemePalettes::accentSpecForIndex(c.stored), &c.expected)
            << (c.stored ? c.stored->toString().toStdString() : "missing");
    }
    EXPECT_EQ(&ThemePalettes::spec(ThemePalette::system, QVariant(qint64(-1))),
        &PaletteSpecs::graphite());
    EXPECT_EQ(
        &ThemePalettes::spec(ThemePalette::graphite, std::nullopt), &PaletteSpecs::graphite());
    EXPECT_EQ(&ThemePalettes::spec(ThemePalette::sky, QVariant(qint64(0))), &PaletteSpecs::sky());
}

TEST(ThemeChoices, DesktopAccentColoursMapToTheNearestHue)
{
    struct Case
    {
        Color color;
        int index;
    };
    // The colours GNOME offers as accents, and greys.
    for (const Case c : { Case { 0xE62D42, 0 }, Case { 0xED5B00, 1 }, Case { 0xC88800, 2 },
             Case { 0x3A944A, 3 }, Case { 0x3584E4, 4 }, Case { 0x9141AC, 5 }, Case { 0xD56199, 6 },
             Case { 0x6F8396, -1 }, Case { 0x808080, -1 }, Case { 0x000000, -1 } }) {
        EXPECT_EQ(ThemePalettes::accentIndexForColor(c.color), c.index) << std::hex << c.color;
    }
}

} // namespace
} // namespace lumavert
