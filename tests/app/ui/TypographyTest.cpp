#include "app/ui/Typography.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(Typography, FamiliesFallBackWhenFacesAreMissing)
{
    using D = Typography::Design;
    const QStringList full { "Inter", "Inter Display", "Noto Sans", "Noto Sans Mono" };
    const QStringList noDisplay { "Inter", "Noto Sans", "Noto Sans Mono" };
    const QStringList notoOnly { "Noto Sans", "DejaVu Sans Mono" };
    struct Case
    {
        double size;
        D design;
        const QStringList& installed;
        const char* expected;
    };
    const Case cases[] = {
        { 14, D::standard, full, "Inter" },
        { 20, D::standard, full, "Inter Display" },
        { 28, D::rounded, full, "Inter Display" },
        { 11, D::rounded, full, "Inter" },
        { 28, D::standard, noDisplay, "Inter" },
        { 14, D::standard, notoOnly, "Noto Sans" },
        { 12, D::monospaced, full, "Noto Sans Mono" },
        { 12, D::monospaced, notoOnly, "DejaVu Sans Mono" },
        { 14, D::standard, {}, "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Typography::family(c.size, c.design, c.installed), QString::fromLatin1(c.expected))
            << c.size << " " << int(c.design);
    }
}

TEST(Typography, TokensArePixelSizedWithTheirWeights)
{
    const Typography type;
    EXPECT_EQ(type.pageTitle().pixelSize(), 28);
    EXPECT_EQ(type.pageTitle().weight(), QFont::Bold);
    EXPECT_EQ(type.keycapLabel().pixelSize(), 11);
    EXPECT_EQ(type.keycapLabel().weight(), QFont::DemiBold);
    EXPECT_EQ(type.captionMedium().weight(), QFont::Medium);
    EXPECT_EQ(type.mono().styleHint(), QFont::Monospace);
}

} // namespace
} // namespace lumavert
