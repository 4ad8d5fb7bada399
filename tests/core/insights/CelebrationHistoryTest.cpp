#include "core/insights/CelebrationHistory.h"

#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/core/insights/InsightsSamples.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::berlin;
using test::thursday;

TEST(CelebrationHistoryTest, RecordKeepsKeysAndSetsTheDay)
{
    InMemoryUserDefaults defaults;
    CelebrationHistory::record(defaults, { Celebration::Streak { 3 } },
        { "streak-3", "words-1000" }, thursday(), berlin());
    const auto history = CelebrationHistory::load(defaults);
    EXPECT_EQ(history.shown, (QSet<QString> { "streak-3", "words-1000" }));
    EXPECT_EQ(history.lastDay, QStringLiteral("2026-12-17"));
    EXPECT_EQ(history.recapsShown, 0);
    EXPECT_FALSE(history.lastRecapAt);
}

TEST(CelebrationHistoryTest, RecapsAreCounted)
{
    InMemoryUserDefaults defaults;
    CelebrationHistory::record(
        defaults, { Celebration::Recap { {} } }, { "recap-2026-12-07" }, thursday(), berlin());
    const auto history = CelebrationHistory::load(defaults);
    EXPECT_EQ(history.recapsShown, 1);
    EXPECT_EQ(history.lastRecapAt, thursday());
}

TEST(CelebrationHistoryTest, BaselineAddsKeysWithoutADay)
{
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(CelebrationHistory::isBaselined(defaults));
    CelebrationHistory::markBaseline(defaults, { "words-1000" });
    CelebrationHistory::markBaseline(defaults, { "streak-3" });
    CelebrationHistory::setBaselined(defaults, true);
    EXPECT_TRUE(CelebrationHistory::isBaselined(defaults));
    const auto history = CelebrationHistory::load(defaults);
    EXPECT_EQ(history.shown, (QSet<QString> { "words-1000", "streak-3" }));
    // The day stays open: the first real celebration may still come today.
    EXPECT_FALSE(history.lastDay);
}

TEST(CelebrationHistoryTest, UnreadableValueReadsAsNothingCelebrated)
{
    InMemoryUserDefaults defaults;
    for (const QVariant& stored : { QVariant(QStringLiteral("{not json")), QVariant(42),
             QVariant(QStringLiteral("{\"shown\":[1,\"words-1000\"],\"recapsShown\":-3}")) }) {
        defaults.set(CelebrationHistory::defaultsKey, stored);
        const auto history = CelebrationHistory::load(defaults);
        EXPECT_TRUE(history.shown.isEmpty() || history.shown == QSet<QString> { "words-1000" });
        EXPECT_GE(history.recapsShown, 0);
    }
}

} // namespace
} // namespace lumavert
