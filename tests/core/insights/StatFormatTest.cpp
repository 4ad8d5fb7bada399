#include "core/insights/StatFormat.h"

#include <QLocale>

#include <limits>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(StatFormatTest, NumbersAndWordsAreUsEnglishWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(StatFormat::number(0), QStringLiteral("0"));
    EXPECT_EQ(StatFormat::number(999), QStringLiteral("999"));
    EXPECT_EQ(StatFormat::number(1000), QStringLiteral("1,000"));
    EXPECT_EQ(StatFormat::number(-1234), QStringLiteral("-1,234"));
    EXPECT_EQ(StatFormat::number(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(StatFormat::words(1), QStringLiteral("1 word"));
    EXPECT_EQ(StatFormat::words(0), QStringLiteral("0 words"));
    EXPECT_EQ(StatFormat::words(1500), QStringLiteral("1,500 words"));
    QLocale::setDefault(before);
}

TEST(StatFormatTest, Durations)
{
    const std::pair<double, const char*> cases[] = { { 29, nullptr }, { 30, "1 m" },
        { 3540, "59 m" }, { 3570, "1 h" }, { 3900, "1 h 5 m" }, { 35940, "9 h 59 m" },
        { 36000, "10 h" }, { 39540, "10 h" }, { 4'500'000, "1,250 h" }, { 7200, "2 h" } };
    for (const auto& [seconds, text] : cases) {
        if (text)
            EXPECT_EQ(StatFormat::duration(seconds), QString::fromUtf8(text)) << seconds;
        else
            EXPECT_EQ(StatFormat::duration(seconds), std::nullopt) << seconds;
    }
}

TEST(StatFormatTest, SecondsThatCannotBeCountedGiveNoDuration)
{
    // 3e20 s is 5e18 minutes: a count a 64-bit integer still holds, so that the bound is what
    // refuses it even where an overflowing conversion gives a negative number (x86-64).
    for (const double seconds : { nan, infinity, -infinity, -3600.0, -90.0, 1e300, 6e20, 3e20 })
        EXPECT_EQ(StatFormat::duration(seconds), std::nullopt) << seconds;
}

TEST(StatFormatTest, Multipliers)
{
    const std::pair<double, const char*> cases[] = { { 1.5, "1.5\u00D7" }, { 2.04, "2.0\u00D7" },
        { 2.0, "2.0\u00D7" }, { 3.25, "3.3\u00D7" }, { 0, "0.0\u00D7" },
        // Ratios that cannot be shown.
        { nan, "0.0\u00D7" }, { infinity, "0.0\u00D7" }, { -2.5, "0.0\u00D7" },
        { 1e300, "0.0\u00D7" }, { 5e17, "0.0\u00D7" } };
    for (const auto& [ratio, text] : cases)
        EXPECT_EQ(StatFormat::multiplier(ratio), QString::fromUtf8(text)) << ratio;
}

TEST(StatFormatTest, RunsSplitNumbersFromUnits)
{
    using Kind = StatFormat::Run::Kind;
    using Runs = std::vector<StatFormat::Run>;
    const std::pair<const char*, Runs> cases[] = {
        { "1,234 words", { { Kind::number, "1,234" }, { Kind::unit, "words" } } },
        { "2 h 5 m",
            { { Kind::number, "2" }, { Kind::unit, "h" }, { Kind::number, "5" },
                { Kind::unit, "m" } } },
        { "2.5\u00D7", { { Kind::number, "2.5" }, { Kind::unit, "\u00D7" } } },
        { "\u2014", { { Kind::unit, "\u2014" } } },
        { "12h", { { Kind::number, "12" }, { Kind::unit, "h" } } },
        { ",5", { { Kind::unit, "," }, { Kind::number, "5" } } },
        { "\u00BD cup", { { Kind::number, "\u00BD" }, { Kind::unit, "cup" } } },
        { "", {} },
        { "   ", {} },
    };
    for (const auto& [text, runs] : cases)
        EXPECT_EQ(StatFormat::runs(QString::fromUtf8(text)), runs) << text;
}

TEST(WeekComparisonTest, PercentUp)
{
    const struct
    {
        qint64 thisWeek;
        qint64 lastWeek;
        std::optional<int> percent;
    } cases[] = { { 330, 300, 10 }, { 314, 300, std::nullopt }, { 315, 300, 5 }, { 1800, 300, 500 },
        { 1801, 300, std::nullopt }, { 400, 299, std::nullopt }, { 200, 300, std::nullopt } };
    for (const auto& c : cases)
        EXPECT_EQ(WeekComparison::percentUp(c.thisWeek, c.lastWeek), c.percent)
            << c.thisWeek << " " << c.lastWeek;
}

} // namespace
} // namespace lumavert
