#include "app/dictation/LiveSessionFactory.h"

#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FakeLiveTransport.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class LiveSessionFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { test::freshDefaults(); }

    LiveSessionFactory make()
    {
        LiveSessionFactory::Dependencies dependencies;
        dependencies.apiKey
            = [this] { return key ? std::optional(SecretBytes::fromUtf16(*key)) : std::nullopt; };
        dependencies.transport = [this](SecretBytes sent) -> std::shared_ptr<LiveTransport> {
            keysSent.append(sent.toString());
            return std::make_shared<test::FakeLiveTransport>();
        };
        dependencies.clock = &clock;
        return LiveSessionFactory(dependencies);
    }

    // `failures` live sessions in a row failed, the last `secondsAgo` seconds ago.
    void failed(int failures, double secondsAgo)
    {
        const auto defaults = UserDefaults::standard();
        defaults->set(QStringLiteral("liveConsecutiveFailures"), failures);
        defaults->set(QStringLiteral("liveLastFailureAt"),
            double(clock.now().toMSecsSinceEpoch()) / 1000.0 - secondsAgo);
    }

    FakeClock clock;
    std::optional<QString> key = QStringLiteral("AIza-live");
    QStringList keysSent;
};

TEST_F(LiveSessionFactoryTest, streamsUnlessSwitchedOffFallingBackOrWithoutAKey)
{
    struct Case
    {
        const char* name;
        bool liveOn;
        int failures;
        double secondsAgo;
        std::optional<QString> key;
        bool streams;
        bool logsFallback;
    };
    const Case cases[] = {
        { "a first dictation", true, 0, 0, QStringLiteral("AIza-live"), true, false },
        { "live switched off", false, 0, 0, QStringLiteral("AIza-live"), false, false },
        { "three failures just now", true, 3, 30, QStringLiteral("AIza-live"), false, true },
        { "two failures just now", true, 2, 30, QStringLiteral("AIza-live"), true, false },
        { "three failures ten minutes ago", true, 3, 601, QStringLiteral("AIza-live"), true,
            false },
        { "no key", true, 0, 0, std::nullopt, false, false },
        { "an empty key", true, 0, 0, QString(), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        SettingsStore().write(c.liveOn, QStringLiteral("liveTranscription"));
        failed(c.failures, c.secondsAgo);
        key = c.key;
        keysSent.clear();
        test::LogLines log;
        const LiveSessionFactory factory = make();

        EXPECT_EQ(factory.plan().has_value(), c.streams);
        const auto session = factory.make();
        EXPECT_EQ(session != nullptr, c.streams);
        EXPECT_EQ(keysSent, c.streams ? QStringList { *c.key } : QStringList {});
        EXPECT_EQ(log.lines().contains(QStringLiteral(
                      "live disabled for now after 3 consecutive failures — uploading instead")),
            c.logsFallback);
    }
}

TEST_F(LiveSessionFactoryTest, theSetupCarriesTheModelTheFormattingAndThirtyTerms)
{
    QList<DictionaryEntry> entries;
    for (int i = 0; i < 50; ++i)
        entries.append(DictionaryEntry::make(
            QStringLiteral("Term%1").arg(i), std::nullopt, clock.now().addSecs(-i)));
    DictionaryStore::save(entries);

    SettingsStore().setWritingMode(WritingMode::exact);
    auto plan = make().plan();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->setup.model, QStringLiteral("gemini-3.5-transcribe-live"));
    EXPECT_FALSE(plan->setup.smart);
    EXPECT_EQ(plan->setup.customVocabulary.size(), 30);
    EXPECT_EQ(plan->key.toString(), QStringLiteral("AIza-live"));

    SettingsStore().setWritingMode(WritingMode::clean);
    plan = make().plan();
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->setup.smart);
}

} // namespace
} // namespace lumavert
