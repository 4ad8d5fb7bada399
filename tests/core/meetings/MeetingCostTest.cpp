#include "core/meetings/MeetingCost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumavert {
namespace {

const QDateTime lastMinute(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC);
const QDateTime priceDay(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);

TEST(MeetingCost, PricesDoubleOnThePriceDate)
{
    EXPECT_DOUBLE_EQ(MeetingCost::hourlyCost(true, lastMinute), 0.06945);
    EXPECT_DOUBLE_EQ(MeetingCost::hourlyCost(true, priceDay), 0.1389);
    EXPECT_NEAR(MeetingCost::hourlyCost(false, lastMinute), 0.2652, 1e-12);
    EXPECT_NEAR(MeetingCost::hourlyCost(false, priceDay), 0.5304, 1e-12);
    // The same moment in another zone is the same price.
    EXPECT_DOUBLE_EQ(MeetingCost::hourlyCost(true, priceDay.toOffsetFromUtc(-3600)), 0.1389);
    EXPECT_EQ(MeetingCost::captionsSavingPercent(lastMinute), 75);
    EXPECT_EQ(MeetingCost::captionsSavingPercent(priceDay), 75);
}

TEST(MeetingCost, SavingsAreShownInDollarsFromACent)
{
    const double half = MeetingCost::audioHourlyCost(priceDay) * 30 / 60;
    EXPECT_DOUBLE_EQ(half, 0.19575);
    EXPECT_EQ(MeetingCost::formatted(half), "$0.20");
    EXPECT_EQ(MeetingCost::formatted(MeetingCost::audioHourlyCost(priceDay) / 60), "$0.01");
    for (const double tiny : { 0.0, -3.0, 0.004, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ(MeetingCost::formatted(tiny), "$0.01") << tiny;
    EXPECT_EQ(MeetingCost::formatted(0.39), "$0.39");
    EXPECT_EQ(MeetingCost::formatted(1234.5), "$1,234.50");
}

} // namespace
} // namespace lumavert
