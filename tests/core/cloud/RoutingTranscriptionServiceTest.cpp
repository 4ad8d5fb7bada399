#include "core/cloud/RoutingTranscriptionService.h"

#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeTranscriptionService.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

enum class Account { none, answers, offline };

struct RouteCase
{
    const char* name;
    QString aiSource;
    Account account;
    // The own-key service has a key and answers; otherwise it refuses as having none.
    bool ownKey;
    // "own", "account" or an error case name.
    QString expected;
};

class RoutingTest : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(RoutingTest, ChoosesOneServiceAndNeverFallsBack)
{
    const RouteCase& c = GetParam();
    auto own = std::make_shared<FakeTranscriptionService>();
    own->script.push_back(c.ownKey
            ? FakeTranscriptionService::success(QStringLiteral("own"), QStringLiteral("own"))
            : FakeTranscriptionService::failure(TranscriptionError::auth()));
    auto account = std::make_shared<FakeTranscriptionService>();
    account->script.push_back(c.account == Account::offline
            ? FakeTranscriptionService::failure(TranscriptionError::offline())
            : FakeTranscriptionService::success(
                QStringLiteral("account"), QStringLiteral("account")));
    int asked = 0;
    RoutingTranscriptionService router(own, [&]() -> std::shared_ptr<TranscriptionServicing> {
        ++asked;
        return c.account == Account::none ? nullptr : account;
    });
    DictationContext context;
    context.aiSource = c.aiSource;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");

    const auto outcome
        = Running(router.transcribe(QStringLiteral("/nowhere/audio.caf"), 2.5, context, {}, {}))
              .result();

    const QString got = outcome ? outcome->rawTranscript : describe(outcome.error());
    EXPECT_EQ(got, c.expected) << c.name;
    const bool accountRoute = c.aiSource == QLatin1String("account");
    EXPECT_EQ(asked, accountRoute ? 1 : 0) << c.name;
    EXPECT_EQ(own->calls.size(), accountRoute ? 0u : 1u) << c.name;
    EXPECT_EQ(account->calls.size(), accountRoute && c.account != Account::none ? 1u : 0u)
        << c.name;
    for (const auto* service : { own.get(), account.get() }) {
        for (const auto& call : service->calls) {
            EXPECT_EQ(call.audioPath, QStringLiteral("/nowhere/audio.caf"));
            EXPECT_EQ(call.durationSeconds, 2.5);
            EXPECT_EQ(call.context, context);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutingTest,
    ::testing::Values(
        RouteCase { "key only, no source", QString(), Account::none, true, QStringLiteral("own") },
        RouteCase { "key only, own source", QStringLiteral("ownKey"), Account::none, true,
            QStringLiteral("own") },
        RouteCase { "key only, account source", QStringLiteral("account"), Account::none, true,
            QStringLiteral("signedOut") },
        RouteCase { "account only, account source", QStringLiteral("account"), Account::answers,
            false, QStringLiteral("account") },
        RouteCase { "account only, own source", QStringLiteral("ownKey"), Account::answers, false,
            QStringLiteral("auth") },
        RouteCase { "both, account source", QStringLiteral("account"), Account::answers, true,
            QStringLiteral("account") },
        RouteCase { "both, own source", QStringLiteral("ownKey"), Account::answers, true,
            QStringLiteral("own") },
        RouteCase { "both, capitalised source", QStringLiteral("Account"), Account::answers, true,
            QStringLiteral("own") },
        RouteCase { "both, unknown source", QStringLiteral("cloud"), Account::answers, true,
            QStringLiteral("own") },
        RouteCase { "neither, own source", QStringLiteral("ownKey"), Account::none, false,
            QStringLiteral("auth") },
        RouteCase { "neither, account source", QStringLiteral("account"), Account::none, false,
            QStringLiteral("signedOut") },
        RouteCase { "account offline, key present", QStringLiteral("account"), Account::offline,
            true, QStringLiteral("offline") }));

} // namespace
} // namespace lumavert::test
