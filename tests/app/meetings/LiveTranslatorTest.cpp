#include "app/meetings/LiveTranslator.h"

#include "core/foundation/KeychainStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/FakeLiveTransport.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstring>

using namespace lumavert;
using namespace std::chrono_literals;
using test::FakeLiveTransport;
using Event = TranslateSession::Event;

namespace {

class Connections final : public LiveTranslator::Connections
{
public:
    std::shared_ptr<LiveTransport> open(SecretBytes key) override
    {
        keys << key.toString();
        transports.push_back(std::make_shared<FakeLiveTransport>());
        return transports.back();
    }
    QStringList keys;
    std::vector<std::shared_ptr<FakeLiveTransport>> transports;
};

struct RecordingClock final : LiveTranslator::RecordingClock
{
    double recordingSeconds() override { return seconds; }
    double seconds = 0;
};

QByteArray quiet()
{
    return QByteArray(320, '\0');
}

QByteArray loud(int samples = 160)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const qint16 value = i % 2 ? 5000 : -5000;
        std::memcpy(bytes.data() + 2 * i, &value, 2);
    }
    return bytes;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class LiveTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
    }
    void TearDown() override { SecretStore::install(std::make_shared<FakeSecretStore>()); }

    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<Connections> connections = std::make_shared<Connections>();
    FakeClock clock;
    RecordingClock recording;
    LiveTranslator translator { connections, clock };
};

TEST_F(LiveTranslatorTest, StartNeedsALanguageTheModelKnowsAndTheUsersKey)
{
    EXPECT_FALSE(translator.start(QStringLiteral("xx"), recording));
    EXPECT_EQ(translator.status(), TranslateStatus::off());

    EXPECT_TRUE(translator.start(QStringLiteral("EN-us"), recording));
    EXPECT_EQ(translator.status(), TranslateStatus::waiting());
    ASSERT_TRUE(translator.transcript());
    EXPECT_EQ(translator.transcript()->target, QStringLiteral("en"));
    EXPECT_TRUE(translator.transcript()->rows.empty());
    EXPECT_EQ(translator.target(), QStringLiteral("EN-us"));
    EXPECT_TRUE(connections->transports.empty()) << "nothing opens before someone speaks";

    // An unknown language leaves the running translation alone.
    EXPECT_FALSE(translator.start(QStringLiteral("xx"), recording));
    EXPECT_EQ(translator.target(), QStringLiteral("EN-us"));

    // Nor does a missing key: the running translation keeps its language and rows.
    ASSERT_TRUE(KeychainStore::deleteKey(false));
    EXPECT_FALSE(translator.start(QStringLiteral("fr"), recording));
    EXPECT_EQ(translator.target(), QStringLiteral("EN-us"));
    ASSERT_TRUE(translator.transcript());
    EXPECT_EQ(translator.transcript()->target, QStringLiteral("en"));
    EXPECT_EQ(translator.status(), TranslateStatus::waiting());

    // With none running, the missing key is told.
    translator.stop();
    EXPECT_FALSE(translator.start(QStringLiteral("fr"), recording));
    EXPECT_EQ(translator.status(),
        TranslateStatus::failed(
            QStringLiteral("Live translation works with your own Gemini key for now.")));
    EXPECT_FALSE(translator.transcript());
    EXPECT_FALSE(translator.target());
}

TEST_F(LiveTranslatorTest, HeardTextIsCreditedToWhoSpokeASecondBefore)
{
    ASSERT_TRUE(translator.start(QStringLiteral("en"), recording));
    recording.seconds = 10;
    translator.noteSpeakers({ QStringLiteral("Ann") });
    recording.seconds = 12.5;
    translator.noteSpeakers({ QStringLiteral("You"), QStringLiteral("Bob") });

    recording.seconds = 13.0;
    translator.handle(Event::heard(QStringLiteral("Hello there"), QStringLiteral("fr")));
    ASSERT_EQ(translator.transcript()->rows.size(), 1u);
    EXPECT_EQ(translator.transcript()->rows[0].speaker, QStringLiteral("Ann"));

    recording.seconds = 17;
    translator.handle(Event::heard(QStringLiteral("Next point"), QStringLiteral("fr")));
    EXPECT_EQ(translator.transcript()->rows.back().speaker, QStringLiteral("Bob"));
    translator.handle(Event::translated(QStringLiteral("Point suivant")));
    EXPECT_EQ(translator.transcript()->rows.back().translated, QStringLiteral("Point suivant"));

    // Switching language keeps the rows and who spoke.
    ASSERT_TRUE(translator.start(QStringLiteral("de"), recording));
    EXPECT_EQ(translator.transcript()->target, QStringLiteral("de"));
    EXPECT_EQ(translator.transcript()->rows.size(), 2u);
    EXPECT_EQ(translator.speakers().size(), 2u);
    EXPECT_EQ(translator.status(), TranslateStatus::waiting());

    const auto kept = translator.stop();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rows.size(), 2u);
    EXPECT_EQ(translator.status(), TranslateStatus::off());
    EXPECT_FALSE(translator.target());
}

TEST_F(LiveTranslatorTest, NoSpeakerYetIsOthers)
{
    ASSERT_TRUE(translator.start(QStringLiteral("en"), recording));
    recording.seconds = 3;
    translator.handle(Event::heard(QStringLiteral("Bonjour"), QStringLiteral("fr")));
    EXPECT_EQ(translator.transcript()->rows.at(0).speaker, QStringLiteral("Others"));
}

TEST_F(LiveTranslatorTest, SpeakersAreNotedOncePerChangeAndBounded)
{
    ASSERT_TRUE(translator.start(QStringLiteral("en"), recording));
    struct Case
    {
        QStringList names;
        const char* noted;
    };
    for (const Case& c : { Case { { QStringLiteral("You"), QStringLiteral("Ann") }, "Ann" },
             Case { { QStringLiteral("You") }, "Others" },
             Case { { QStringLiteral("Ann") }, "Ann" }, Case { {}, "Others" } }) {
        translator.noteSpeakers(c.names);
        EXPECT_EQ(translator.speakers().back().name, QString::fromLatin1(c.noted));
    }
    const auto before = translator.speakers().size();
    translator.noteSpeakers({});
    EXPECT_EQ(translator.speakers().size(), before) << "the same speaker twice is noted once";

    translator.stop();
    ASSERT_TRUE(translator.start(QStringLiteral("en"), recording));
    for (int i = 0; i < 201; ++i)
        translator.noteSpeakers({ QStringLiteral("P%1").arg(i) });
    EXPECT_EQ(translator.speakers().size(), 101u);
}

TEST_F(LiveTranslatorTest, NothingSaidNothingKept)
{
    ASSERT_TRUE(translator.start(QStringLiteral("en"), recording));
    EXPECT_EQ(translator.stop(), std::nullopt);
    EXPECT_EQ(translator.status(), TranslateStatus::off());
    EXPECT_FALSE(translator.transcript());
}

TEST_F(LiveTranslatorTest, CallAudioBecomesRowsAndALateStatusAfterStopIsIgnored)
{
    ASSERT_TRUE(translator.start(QStringLiteral("en"), recording));
    translator.feed(quiet());
    translator.feed(loud());
    settle();
    ASSERT_EQ(connections->transports.size(), 1u);
    EXPECT_EQ(connections->keys, QStringList { QStringLiteral("AIza-test-key") });
    EXPECT_EQ(translator.status(), TranslateStatus::connecting());
    auto transport = connections->transports[0];
    transport->push(QJsonObject { { QStringLiteral("setupComplete"), QJsonObject() } });
    settle();
    clock.advance(20ms);
    settle();
    EXPECT_EQ(translator.status(), TranslateStatus::live());
    recording.seconds = 4;
    transport->push(QJsonObject { { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("inputTranscription"),
            QJsonObject { { QStringLiteral("text"), QStringLiteral("Bonjour à tous") } } } } } });
    settle();
    ASSERT_TRUE(translator.transcript());
    ASSERT_EQ(translator.transcript()->rows.size(), 1u);
    EXPECT_EQ(translator.transcript()->rows[0].original, QStringLiteral("Bonjour à tous"));

    // A second translation opens; the first is stopped and its late reports do nothing.
    ASSERT_TRUE(translator.start(QStringLiteral("de"), recording));
    EXPECT_TRUE(transport->isClosed());
    translator.feed(quiet());
    translator.feed(loud());
    settle();
    ASSERT_EQ(connections->transports.size(), 2u);
    translator.stop();
    for (int i = 0; i < 600; ++i)
        clock.advance(20ms);
    settle();
    EXPECT_EQ(translator.status(), TranslateStatus::off());
}

} // namespace
