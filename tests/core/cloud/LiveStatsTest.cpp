#include "core/cloud/LiveStats.h"

#include "platform/fake/InMemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lumavert {
namespace {

using Fallback = LiveStats::Fallback;

class LiveStatsTest : public ::testing::Test
{
protected:
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    LiveStats stats { defaults, [this] { return now; } };

    void at(double secondsFromStart)
    {
        now = QDateTime::fromMSecsSinceEpoch(
            1'700'000'000'000 + qint64(secondsFromStart * 1000), Qt::UTC);
    }
};

TEST_F(LiveStatsTest, recordsWhatHappenedUnderTheirKeys)
{
    stats.recordSuccess();
    at(42.5);
    stats.recordFallback(Fallback::noFinal);
    stats.recordFallback(Fallback::noFinal);
    stats.recordFallback(Fallback::turnIncomplete);
    EXPECT_EQ(defaults->integer(QStringLiteral("liveAttempts")), 4);
    EXPECT_EQ(defaults->integer(QStringLiteral("liveSuccesses")), 1);
    EXPECT_EQ(defaults->integer(QStringLiteral("liveConsecutiveFailures")), 3);
    EXPECT_EQ(defaults->integer(QStringLiteral("liveFallback_noFinal")), 2);
    EXPECT_EQ(defaults->integer(QStringLiteral("liveFallback_turnIncomplete")), 1);
    EXPECT_FALSE(defaults->object(QStringLiteral("liveFallback_truncated")));
    EXPECT_DOUBLE_EQ(*defaults->number(QStringLiteral("liveLastFailureAt")), 1'700'000'042.5);
    // Another instance over the same store sees the same numbers.
    EXPECT_EQ(LiveStats(defaults).attempts(), 4);
}

TEST_F(LiveStatsTest, coolsDownForTenMinutesAfterThreeFailuresInARow)
{
    struct Step
    {
        const char* action; // "fail", "ok", "clear" or "check"
        double at;
        bool cooling;
        qint64 streak;
    };
    const Step steps[] = {
        { "check", 0, false, 0 },
        { "fail", 0, false, 1 },
        { "fail", 100, false, 2 },
        { "fail", 200, true, 3 },
        { "check", 799.999, true, 3 },
        { "check", 800, false, 3 }, // exactly 600 s after the third
        { "fail", 900, true, 4 },
        { "check", 850, true, 4 }, // a failure in the future still counts
        { "clear", 901, false, 0 }, // turning live on again
        { "fail", 902, false, 1 },
        { "fail", 903, false, 2 },
        { "ok", 904, false, 0 },
        { "fail", 905, false, 1 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " at " + std::to_string(s.at));
        at(s.at);
        const std::string action = s.action;
        if (action == "fail")
            stats.recordFallback(Fallback::droppedMidSession);
        else if (action == "ok")
            stats.recordSuccess();
        else if (action == "clear")
            stats.clearStreak();
        EXPECT_EQ(stats.shouldStopTrying(), s.cooling);
        EXPECT_EQ(stats.consecutiveFailures(), s.streak);
    }
}

TEST_F(LiveStatsTest, summary)
{
    struct Case
    {
        const char* name;
        qint64 attempts;
        qint64 successes;
        std::vector<std::pair<const char*, qint64>> fallbacks;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "noAttempts", 0, 0, { { "noFinal", 3 } }, std::nullopt },
        { "allUsedDespiteOldCounts", 4, 4, { { "truncated", 2 } },
            "Used live for 4 of the last 4 dictations (100%)." },
        { "oneThird", 3, 1, {}, "Used live for 1 of the last 3 dictations (33%)." },
        { "twoThirds", 3, 2, {}, "Used live for 2 of the last 3 dictations (67%)." },
        { "halfRoundsUp", 8, 1, { { "neverOpened", 7 } },
            "Used live for 1 of the last 8 dictations (13%). Most fell back because the "
            "connection could not be opened." },
        { "mostCommonReason", 9, 6, { { "noFinal", 2 }, { "neverOpened", 1 } },
            "Used live for 6 of the last 9 dictations (67%). Most fell back because the "
            "transcript did not arrive in time." },
        { "tieGoesToTheEarlierCase", 5, 1, { { "turnIncomplete", 2 }, { "truncated", 2 } },
            "Used live for 1 of the last 5 dictations (20%). Most fell back because audio "
            "arrived faster than it could be sent." },
        { "theOneThatFellBack", 20, 19, { { "neverOpened", 1 } },
            "Used live for 19 of the last 20 dictations (95%). The other fell back because the "
            "connection could not be opened." },
        { "theOnlyTry", 1, 0, { { "noFinal", 1 } },
            "Used live for 0 of the last 1 dictations (0%). It fell back because the "
            "transcript did not arrive in time." },
        { "lastPhrase", 2, 0, { { "turnIncomplete", 2 } },
            "Used live for 0 of the last 2 dictations (0%). Most fell back because Gemini "
            "didn't confirm the end of what you said." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<InMemoryUserDefaults>();
        store->set(QStringLiteral("liveAttempts"), QVariant::fromValue(c.attempts));
        store->set(QStringLiteral("liveSuccesses"), QVariant::fromValue(c.successes));
        for (const auto& [reason, count] : c.fallbacks)
            store->set(QStringLiteral("liveFallback_") + QLatin1String(reason),
                QVariant::fromValue(count));
        EXPECT_EQ(LiveStats(store).summary(), c.expected);
    }
}

TEST(LiveStats, classifiesReasonTexts)
{
    const std::pair<const char*, Fallback> cases[] = {
        { "audio truncated: 3 chunks dropped", Fallback::truncated },
        { "socket dropped while connecting", Fallback::truncated }, // the first group wins
        { "Setup failed: setupTimedOut", Fallback::neverOpened },
        { "connection refused", Fallback::neverOpened },
        { "no final transcript", Fallback::noFinal },
        { "EMPTY transcript", Fallback::noFinal },
        { "turn never completed", Fallback::turnIncomplete },
        { "the server went quiet", Fallback::turnIncomplete },
        { "goAway", Fallback::droppedMidSession },
        { "", Fallback::droppedMidSession },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LiveStats::classify(QString::fromUtf8(text)), expected);
    }
    for (Fallback f : LiveStats::allFallbacks)
        EXPECT_EQ(LiveStats::fallbackFromRaw(LiveStats::rawValue(f)), f);
    EXPECT_EQ(LiveStats::fallbackFromRaw(QStringLiteral("NoFinal")), std::nullopt);
}

// Attempts that end at the same time on different threads are all counted.
TEST(LiveStats, concurrentUpdatesAreNotLost)
{
    auto store = std::make_shared<InMemoryUserDefaults>();
    constexpr int threads = 8;
    constexpr int perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([store, t] {
            LiveStats stats(store);
            for (int i = 0; i < perThread; ++i) {
                if (t % 2)
                    stats.recordSuccess();
                else
                    stats.recordFallback(Fallback::noFinal);
            }
        });
    for (auto& w : workers)
        w.join();
    LiveStats stats(store);
    EXPECT_EQ(stats.attempts(), threads * perThread);
    EXPECT_EQ(stats.successes(), threads / 2 * perThread);
    EXPECT_EQ(store->integer(QStringLiteral("liveFallback_noFinal")), threads / 2 * perThread);
}

} // namespace
} // namespace lumavert
