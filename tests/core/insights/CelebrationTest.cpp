#include "core/insights/Celebration.h"

#include "platform/fake/InMemoryUserDefaults.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::amsterdam;
using test::local;
using test::sample;

// Wednesday 18 March 2026 in Amsterdam; weeks from Monday.
const QDate kToday(2026, 3, 18);
const QDateTime kNow = local(kToday, QTime(12, 0));

// 12,000 words over 15 days, the last three of them ending today.
std::vector<ActivitySample> twelveThousandWords()
{
    std::vector<ActivitySample> samples;
    for (const int daysAgo : { 0, 1, 2, 5, 6, 7, 9, 10, 12, 14, 16, 18, 20, 22, 24 })
        samples.push_back(sample(kToday.addDays(-daysAgo), 800, 60));
    return samples;
}

TEST(CelebrationTest, KeysTextsAndSymbols)
{
    const Celebration words { Celebration::Words { 10'000, 3930 } };
    EXPECT_EQ(words.key(), QStringLiteral("words-10000"));
    EXPECT_EQ(words.text(), QString::fromUtf8("10,000 words dictated \u00B7 about 1 h 6 m saved"));
    EXPECT_EQ(words.symbol(), QStringLiteral("text.word.spacing"));
    EXPECT_EQ((Celebration { Celebration::Words { 10'000, 20 } }.text()),
        QStringLiteral("10,000 words dictated"));
    const Celebration streak { Celebration::Streak { 3 } };
    EXPECT_EQ(streak.key(), QStringLiteral("streak-3"));
    EXPECT_EQ(streak.text(), QStringLiteral("3 days in a row"));
    EXPECT_EQ(streak.symbol(), QStringLiteral("flame"));
    const Celebration days { Celebration::ActiveDays { 50 } };
    EXPECT_EQ(days.key(), QStringLiteral("days-50"));
    EXPECT_EQ(days.text(), QStringLiteral("50 days of dictating"));
    EXPECT_EQ(days.symbol(), QStringLiteral("calendar.badge.checkmark"));
    WeeklyRecap recap;
    recap.key = QStringLiteral("recap-2026-03-09");
    const Celebration recapped { recap };
    EXPECT_TRUE(recapped.isRecap());
    EXPECT_FALSE(days.isRecap());
    EXPECT_EQ(recapped.key(), recap.key);
    EXPECT_EQ(recapped.symbol(), QStringLiteral("chart.bar"));
}

TEST(CelebrationLedgerTest, DayKeys)
{
    EXPECT_EQ(CelebrationLedger::dayKey(local(QDate(2026, 3, 5), QTime(0, 10)), amsterdam()),
        QStringLiteral("2026-03-05"));
    // 23:30 UTC is already the next day in Amsterdam.
    EXPECT_EQ(CelebrationLedger::dayKey(
                  QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC), amsterdam()),
        QStringLiteral("2026-03-06"));
}

TEST(CelebrationLedgerTest, WordsThenActiveDaysThenStreakOneADay)
{
    InMemoryUserDefaults defaults;
    CelebrationHistory::setBaselined(defaults, true);
    const auto samples = twelveThousandWords();
    auto next
        = CelebrationLedger::next(samples, CelebrationHistory::load(defaults), kNow, amsterdam());
    ASSERT_TRUE(next);
    EXPECT_EQ(
        next->celebration, (Celebration { Celebration::Words { 10'000, 15 * (800 * 1.5 - 60) } }));
    EXPECT_EQ(next->keys, (QSet<QString> { "words-1000", "words-5000", "words-10000" }));
    CelebrationLedger::record(defaults, next->celebration, next->keys, kNow, amsterdam());
    // A second dictation that day: nothing, whatever is due.
    EXPECT_FALSE(CelebrationLedger::next(
        samples, CelebrationHistory::load(defaults), kNow.addSecs(60), amsterdam()));

    const QDateTime tomorrow = kNow.addDays(1);
    next = CelebrationLedger::next(
        samples, CelebrationHistory::load(defaults), tomorrow, amsterdam());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->celebration, (Celebration { Celebration::ActiveDays { 10 } }));
    CelebrationLedger::record(defaults, next->celebration, next->keys, tomorrow, amsterdam());

    std::vector<ActivitySample> stillGoing = samples;
    stillGoing.push_back(sample(kToday.addDays(1), 10));
    stillGoing.push_back(sample(kToday.addDays(2), 10));
    next = CelebrationLedger::next(
        stillGoing, CelebrationHistory::load(defaults), kNow.addDays(2), amsterdam());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->celebration, (Celebration { Celebration::Streak { 3 } }));
    EXPECT_EQ(defaults.stringArray(CelebrationHistory::shownKey),
        (QStringList { "days-10", "words-1000", "words-10000", "words-5000" }));
    EXPECT_EQ(defaults.string(CelebrationHistory::lastDayKey), QStringLiteral("2026-03-19"));
}

TEST(CelebrationLedgerTest, TheBaselineSettlesTheLongerStreakAndLastWeeksRecap)
{
    std::vector<ActivitySample> samples;
    for (int i = 0; i < 8; ++i)
        samples.push_back(sample(kToday.addDays(-20 - i), 200));
    const QSet<QString> keys = CelebrationLedger::baselineKeys(samples, kNow, amsterdam());
    EXPECT_EQ(keys, (QSet<QString> { "words-1000", "streak-3", "streak-7", "recap-2026-03-09" }));

    InMemoryUserDefaults defaults;
    CelebrationLedger::markShown(defaults, keys);
    CelebrationHistory::setBaselined(defaults, true);
    for (const int d : { 0, 1, 2 })
        samples.push_back(sample(kToday.addDays(-d), 1));
    // Eleven active days now: those are due, but the streak of three is not.
    const auto next
        = CelebrationLedger::next(samples, CelebrationHistory::load(defaults), kNow, amsterdam());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->celebration, (Celebration { Celebration::ActiveDays { 10 } }));
    CelebrationLedger::record(defaults, next->celebration, next->keys, kNow, amsterdam());
    samples.push_back(sample(kToday.addDays(1), 1));
    EXPECT_FALSE(CelebrationLedger::next(
        samples, CelebrationHistory::load(defaults), kNow.addDays(1), amsterdam()));
}

TEST(CelebrationLedgerTest, MarkingKeepsOneSortedArrayAndRecapsAreCounted)
{
    InMemoryUserDefaults defaults;
    CelebrationLedger::markShown(defaults, { "words-5000", "days-10" });
    CelebrationLedger::markShown(defaults, { "days-10" });
    EXPECT_EQ(defaults.stringArray(CelebrationHistory::shownKey),
        (QStringList { "days-10", "words-5000" }));
    WeeklyRecap recap;
    recap.key = QStringLiteral("recap-2026-03-09");
    CelebrationLedger::record(defaults, Celebration { recap }, { recap.key }, kNow, amsterdam());
    CelebrationLedger::record(defaults, Celebration { recap }, { recap.key }, kNow, amsterdam());
    const CelebrationHistory history = CelebrationHistory::load(defaults);
    EXPECT_EQ(history.recapsShown, 2);
    EXPECT_EQ(history.lastRecapAt, kNow);
    EXPECT_EQ(history.lastDay, QStringLiteral("2026-03-18"));
    EXPECT_EQ(history.shown.size(), 3);
}

TEST(CelebrationHistoryTest, WronglyTypedValuesReadAsEmpty)
{
    InMemoryUserDefaults defaults;
    defaults.set(CelebrationHistory::shownKey, QVariantList { QStringLiteral("a"), qint64(3) });
    defaults.set(CelebrationHistory::lastDayKey, qint64(5));
    defaults.set(CelebrationHistory::recapsKey, QStringLiteral("two"));
    defaults.set(CelebrationHistory::recapAtKey, QStringLiteral("2026-03-01"));
    defaults.set(CelebrationHistory::baselinedKey, QStringLiteral("yes"));
    EXPECT_EQ(CelebrationHistory::load(defaults), CelebrationHistory {});
    EXPECT_FALSE(CelebrationHistory::isBaselined(defaults));
}

TEST(CelebrationHistoryTest, TheFormerSingleValueIsCarriedOnceIntoTheKeys)
{
    InMemoryUserDefaults defaults;
    defaults.set(CelebrationHistory::formerKey,
        QStringLiteral("{\"shown\":[\"words-1000\",\"streak-3\"],\"lastDay\":\"2026-03-17\","
                       "\"recapsShown\":2,\"lastRecapAt\":\"2026-03-10T08:00:00.000Z\"}"));
    const CelebrationHistory history = CelebrationHistory::load(defaults);
    EXPECT_EQ(history.shown, (QSet<QString> { "words-1000", "streak-3" }));
    EXPECT_EQ(history.lastDay, QStringLiteral("2026-03-17"));
    EXPECT_EQ(history.recapsShown, 2);
    EXPECT_EQ(history.lastRecapAt, QDateTime(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(defaults.object(CelebrationHistory::formerKey));
    EXPECT_EQ(defaults.stringArray(CelebrationHistory::shownKey),
        (QStringList { "streak-3", "words-1000" }));
    // Carried once: later writes are not undone by it.
    CelebrationLedger::markShown(defaults, { "days-10" });
    EXPECT_EQ(CelebrationHistory::load(defaults).shown.size(), 3);
}

class WeeklyRecapTest : public ::testing::Test
{
protected:
    // Last week: Monday 9 to Sunday 15 March; the week before: 2 to 8 March.
    std::optional<WeeklyRecap> recap(
        const std::vector<ActivitySample>& samples, int firstWeekday = 2)
    {
        return WeeklyRecap::make(samples, kNow, amsterdam(firstWeekday));
    }
};

TEST_F(WeeklyRecapTest, LastWeeksWordsDaysAndSavedTime)
{
    const auto made = recap(
        { sample(QDate(2026, 3, 9), 100, 30, QTime(0, 0)), sample(QDate(2026, 3, 9), 50, 30),
            sample(QDate(2026, 3, 15), 200, std::nullopt, QTime(23, 59)),
            // The first instant of this week belongs to it.
            sample(QDate(2026, 3, 16), 999, std::nullopt, QTime(0, 0)) });
    ASSERT_TRUE(made);
    EXPECT_EQ(made->weekStart, local(QDate(2026, 3, 9), QTime(0, 0)));
    EXPECT_EQ(made->key, QStringLiteral("recap-2026-03-09"));
    EXPECT_EQ(made->words, 350);
    EXPECT_EQ(made->days, 2);
    EXPECT_DOUBLE_EQ(made->savedSeconds, 150 * 1.5 - 60);
    EXPECT_EQ(made->previousWords, std::nullopt);
    EXPECT_FALSE(made->isBestWeek);

    // With Sunday first, last week runs from Sunday 8 to Saturday 14 March.
    const auto sunday = recap({ sample(QDate(2026, 3, 8), 10), sample(QDate(2026, 3, 15), 20) }, 1);
    EXPECT_EQ(sunday->key, QStringLiteral("recap-2026-03-08"));
    EXPECT_EQ(sunday->words, 10);

    const auto none = recap({});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->words, 0);
    EXPECT_EQ(none->days, 0);
}

TEST_F(WeeklyRecapTest, TheWeekBeforeAndTheBestWeek)
{
    const auto make = [&](qint64 last, qint64 before, qint64 earlier) {
        return *recap({ sample(QDate(2026, 3, 10), last), sample(QDate(2026, 3, 3), before),
            sample(QDate(2026, 2, 24), earlier) });
    };
    EXPECT_EQ(make(330, 299, 0).previousWords, std::nullopt);
    WeeklyRecap up = make(330, 300, 10);
    EXPECT_EQ(up.previousWords, 300);
    EXPECT_TRUE(up.isBestWeek);
    EXPECT_EQ(
        WeeklyRecap::text(up), QString::fromUtf8("Your best week yet: 330 words \u00B7 up 10%"));
    // A rise under ten percent gives no third part.
    EXPECT_EQ(
        WeeklyRecap::text(make(329, 300, 0)), QStringLiteral("Your best week yet: 329 words"));
    EXPECT_EQ(WeeklyRecap::text(make(200, 300, 0)), QStringLiteral("Last week: 200 words"));
    EXPECT_FALSE(make(330, 330, 0).isBestWeek);
    EXPECT_FALSE(recap({ sample(QDate(2026, 3, 10), 500) })->isBestWeek);
    WeeklyRecap saved = make(1, 0, 0);
    saved.savedSeconds = 2700;
    saved.isBestWeek = false;
    EXPECT_EQ(WeeklyRecap::text(saved), QString::fromUtf8("Last week: 1 word \u00B7 45 m saved"));
}

} // namespace
} // namespace lumavert
