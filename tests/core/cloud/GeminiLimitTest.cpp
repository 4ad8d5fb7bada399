#include "core/cloud/GeminiLimit.h"
#include "core/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace lumavert;
using Kind = GeminiLimit::Kind;

TEST(GeminiLimit, ReadsKindTierValueAndDelay)
{
    struct Case
    {
        const char* name;
        QByteArray body;
        std::optional<double> retryAfter;
        GeminiLimit expected;
    };
    const std::vector<Case> cases {
        { "quoted value", R"({"quotaValue": "250"})", std::nullopt,
            { Kind::perMinute, false, 250, std::nullopt } },
        { "bare value", R"({"quotaValue":250})", 7.0, { Kind::perMinute, false, 250, 7.0 } },
        { "no value", R"({"error":{"code":429}})", 30.0,
            { Kind::perMinute, false, std::nullopt, 30.0 } },
        { "value too large", R"({"quotaValue":"99999999999999999999"})", std::nullopt,
            { Kind::perMinute, false, std::nullopt, std::nullopt } },
        { "per day on the free tier",
            R"({"quotaId":"GenerateRequestsPerDayPerProjectPerModel-FreeTier"})", std::nullopt,
            { Kind::perDay, true, std::nullopt, std::nullopt } },
        { "free tier with underscore", R"({"quotaMetric":"generate_requests_free_tier"})",
            std::nullopt, { Kind::perMinute, true, std::nullopt, std::nullopt } },
        { "spend cap beats per day",
            R"({"quotaId":"RequestsPerDay","message":"spend cap reached"})", std::nullopt,
            { Kind::spendCap, false, std::nullopt, std::nullopt } },
        { "empty", "", std::nullopt, { Kind::perMinute, false, std::nullopt, std::nullopt } },
        { "not utf-8", QByteArray("\xff\xfe \"quotaValue\": 5 freetier", 27), std::nullopt,
            { Kind::perMinute, false, std::nullopt, std::nullopt } },
        { "first match counts", R"({"quotaValue":"10"},{"quotaValue":"20"})", std::nullopt,
            { Kind::perMinute, false, 10, std::nullopt } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeminiLimit::read(c.body, c.retryAfter), c.expected) << c.name;
}

TEST(GeminiLimit, EveryPostIsOneBroadcastWithTheAskedDelay)
{
    std::vector<GeminiLimit> seen;
    const auto id = NotificationCenter::defaultCenter().observe(
        QStringLiteral("ai.lumavert.geminiLimitReached"), [&](const QVariant& object) {
            seen.push_back(object.toMap().value(QStringLiteral("limit")).value<GeminiLimit>());
        });
    GeminiLimit::post(R"({"retryDelay":"7s"})", "30");
    GeminiLimit::post("", "");
    NotificationCenter::defaultCenter().remove(id);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].retryAfter, 30.0) << "the header wins, also beyond the client's own bound";
    EXPECT_EQ(seen[1], (GeminiLimit { Kind::perMinute, false, std::nullopt, std::nullopt }));
    EXPECT_EQ(GeminiLimit::kindFromRaw(QStringLiteral("spendCap")), Kind::spendCap);
    EXPECT_EQ(GeminiLimit::kindFromRaw(QStringLiteral("daily")), std::nullopt);
}
