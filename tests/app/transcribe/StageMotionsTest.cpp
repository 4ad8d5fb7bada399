#include "app/transcribe/StageMotions.h"
#include "app/transcribe/SpeakerColors.h"
#include "app/ui/ThemeRuntime.h"

#include <QColor>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

QStringList names(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("Speaker %1").arg(i + 1));
    return out;
}

TEST(SpeakerColors, RowsFollowTheFirstPlaceInTheList)
{
    const QStringList two { QStringLiteral("A"), QStringLiteral("B") };
    const QStringList repeated { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A") };
    struct Row
    {
        const char* name;
        QString speaker;
        QStringList speakers;
        int row;
    };
    const Row rows[] = {
        { "first", QStringLiteral("A"), two, 0 },
        { "second", QStringLiteral("B"), two, 1 },
        { "missing from the list", QStringLiteral("C"), two, 0 },
        { "empty list", QStringLiteral("A"), {}, 0 },
        { "a repeat keeps its first place", QStringLiteral("A"), repeated, 0 },
        { "seventh shares the first's", QStringLiteral("Speaker 7"), names(8), 0 },
        { "eighth shares the second's", QStringLiteral("Speaker 8"), names(8), 1 },
        { "sixth is the last row", QStringLiteral("Speaker 6"), names(8), 5 },
        { "names are compared whole", QStringLiteral("a"), two, 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(SpeakerColors::row(row.speaker, row.speakers), row.row) << row.name;
}

class SpeakerColorsOnPalettes : public ::testing::Test
{
protected:
    void TearDown() override { ThemeRuntime::update(ThemePalette::lumavert, std::nullopt); }
};

TEST_F(SpeakerColorsOnPalettes, ColourfulPalettesSampleTheGradient)
{
    ThemeRuntime::update(ThemePalette::sky, std::nullopt);
    ASSERT_FALSE(ThemeRuntime::aiIsNeutral());
    const QStringList speakers = names(6);
    const QColor ink(20, 20, 20);
    const double positions[] = { 0.36, 1.0, 0.0, 0.68, 0.18, 0.84 };
    for (int i = 0; i < 6; ++i) {
        const QColor colour = SpeakerColors::color(speakers[i], speakers, ink);
        EXPECT_EQ(colour, ThemeRuntime::aiColor(positions[i], 1)) << i;
        EXPECT_EQ(colour.alphaF(), 1.0f);
    }
    // Two speakers apart in the list do not look alike.
    EXPECT_NE(SpeakerColors::color(speakers[0], speakers, ink),
        SpeakerColors::color(speakers[1], speakers, ink));
}

TEST_F(SpeakerColorsOnPalettes, GreyPalettesShadeTheInk)
{
    ThemeRuntime::update(ThemePalette::graphite, std::nullopt);
    ASSERT_TRUE(ThemeRuntime::aiIsNeutral());
    const QStringList speakers = names(6);
    const QColor ink(240, 240, 240);
    const double opacities[] = { 0.9, 0.45, 0.68, 0.3, 0.8, 0.55 };
    for (int i = 0; i < 6; ++i) {
        const QColor colour = SpeakerColors::color(speakers[i], speakers, ink);
        EXPECT_EQ(colour.rgb() & 0xFFFFFF, ink.rgb() & 0xFFFFFF) << i;
        EXPECT_NEAR(colour.alphaF(), opacities[i], 0.002) << i;
    }
}

TEST(StageMotions, EndsOfEachMotion)
{
    using Kind = StageMotions::Kind;
    using Look = StageMotions::Look;
    struct Row
    {
        Kind kind;
        bool on;
        Look look;
    };
    const Row rows[] = {
        { Kind::arrive, true, { 1, 0, 0 } },
        { Kind::arrive, false, { 0, 5, 10 } },
        { Kind::leave, true, { 0, 6, -24 } },
        { Kind::leave, false, { 1, 0, 0 } },
        { Kind::riseIn, true, { 1, 0, 0 } },
        { Kind::riseIn, false, { 0, 6, 16 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(StageMotions::look(row.kind, row.on), row.look)
            << int(row.kind) << " on " << row.on;
    // The two ends of the swap meet: a shown view starts leaving from where it arrived.
    EXPECT_EQ(StageMotions::look(Kind::arrive, true), StageMotions::look(Kind::leave, false));
}

TEST(StageMotions, StaggerWaitsByOrderUnlessMotionIsReduced)
{
    EXPECT_DOUBLE_EQ(StageMotions::staggerDelay(0), 0.25);
    EXPECT_DOUBLE_EQ(StageMotions::staggerDelay(1), 0.33);
    EXPECT_DOUBLE_EQ(StageMotions::staggerDelay(2), 0.41);
    StageMotions motions;
    EXPECT_EQ(motions.staggerDelayMs(2), 410);

    struct Row
    {
        bool staggerIn;
        bool shown;
        bool reduceMotion;
        bool on;
    };
    const Row rows[] = {
        { false, false, false, true },
        { true, false, false, false },
        { true, true, false, true },
        { true, false, true, true },
    };
    for (const Row& row : rows)
        EXPECT_EQ(StageMotions::staggerOn(row.staggerIn, row.shown, row.reduceMotion), row.on);
}

} // namespace
} // namespace lumavert
