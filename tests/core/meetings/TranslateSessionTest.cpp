#include "core/meetings/TranslateSession.h"

#include "platform/fake/FakeClock.h"
#include "tests/support/FakeLiveTransport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

using namespace lumavert;
using namespace std::chrono_literals;
using test::FakeLiveTransport;

namespace {

// A chunk whose samples alternate between two values, so its level lies between them.
QByteArray chunk(qint16 a, qint16 b = 0, int samples = 160)
{
    if (b == 0)
        b = a;
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const qint16 value = i % 2 ? b : a;
        std::memcpy(bytes.data() + 2 * i, &value, 2);
    }
    return bytes;
}

QJsonObject setupComplete()
{
    return QJsonObject { { QStringLiteral("setupComplete"), QJsonObject() } };
}

class TranslateSessionTest : public ::testing::Test
{
protected:
    TranslateSessionTest()
        : session(
            QStringLiteral("en"), [this] { return connector(); }, clock)
    {
        QObject::connect(&session, &TranslateSession::statusChanged,
            [this](const TranslateStatus& status) { statuses.push_back(status); });
        QObject::connect(&session, &TranslateSession::eventArrived,
            [this](const TranslateSession::Event& event) { events.push_back(event); });
    }
    ~TranslateSessionTest() override
    {
        // Attempts and receive loops still waiting end, so nothing is left behind the test.
        session.stop();
        for (const auto& transport : transports)
            transport->close();
        settle();
        for (int i = 0; i < 600; ++i)
            clock.advance(20ms);
        settle();
    }

    std::shared_ptr<LiveTransport> connector()
    {
        auto transport = std::make_shared<FakeLiveTransport>();
        if (nextConnectFails)
            transport->connectFailure = LiveTransportError::platform(QStringLiteral("refused"));
        transport->closedWith = nextCloseDescription;
        transports.push_back(transport);
        return transport;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The newest connection confirms its setup and the waiting attempt sees it.
    void confirm()
    {
        transports.back()->push(setupComplete());
        settle();
        clock.advance(20ms);
        settle();
    }

    QStringList audioSentOn(int connection) const
    {
        QStringList kinds = transports.at(connection)->sentKinds();
        kinds.removeAll(QStringLiteral("setup"));
        return kinds;
    }

    FakeClock clock;
    std::vector<std::shared_ptr<FakeLiveTransport>> transports;
    bool nextConnectFails = false;
    std::optional<QString> nextCloseDescription;
    std::vector<TranslateStatus> statuses;
    std::vector<TranslateSession::Event> events;
    TranslateSession session;
};

TEST(TranslateSessionLevels, LevelGainAndClipping)
{
    EXPECT_EQ(TranslateSession::level(QByteArray(1, '\x7f')), 0);
    EXPECT_EQ(TranslateSession::level(chunk(-300)), 300);
    struct Case
    {
        qint16 sample;
        double gain;
        qint16 expected;
    };
    for (const Case& c : { Case { 2000, 40, 32767 }, Case { -2000, 40, -32767 },
             Case { 100, 1.05, 100 }, Case { 100, 1.5, 150 }, Case { -3, 1.5, -4 } }) {
        SCOPED_TRACE(c.sample);
        const QByteArray out = TranslateSession::amplify(chunk(c.sample, c.sample, 1), c.gain);
        qint16 value = 0;
        std::memcpy(&value, out.constData(), 2);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(TranslateSessionLevels, ErrorTexts)
{
    const QString key = QStringLiteral("Translation stopped: Gemini didn't accept your key.");
    const QString limit = QStringLiteral("Translation paused: your Gemini key reached its limit.");
    const QString other = QStringLiteral(
        "Translation can't reach Gemini right now. It tries again when someone speaks.");
    for (const auto& [reason, text] : std::vector<std::pair<const char*, QString>> {
             { "1008 API key not valid", key }, { "PERMISSION_DENIED", key },
             { "1011 Quota exceeded", limit }, { "RESOURCE_EXHAUSTED", limit }, { "429", limit },
             { "no answer", other }, { "couldn't connect", other } })
        EXPECT_EQ(TranslateSession::errorText(QString::fromLatin1(reason)), text) << reason;
}

TEST_F(TranslateSessionTest, TheFirstChunkIsNeverVoice)
{
    // The very first chunk is its own floor: never voice.
    session.send(chunk(5000));
    EXPECT_EQ(session.voiceLevel(), 0);
    EXPECT_EQ(session.connections(), 0);
}

TEST_F(TranslateSessionTest, WithFewLevelsTheFloorIsTheQuietest)
{
    session.send(chunk(3));
    session.send(chunk(12));
    EXPECT_EQ(session.voiceLevel(), 0) << "12 is not above 12";
    session.send(chunk(12, 13));
    EXPECT_GT(session.voiceLevel(), 12);
    EXPECT_EQ(session.connections(), 1);
}

TEST_F(TranslateSessionTest, AFloorOfTenNeedsMoreThanThirty)
{
    nextConnectFails = true;
    for (int i = 0; i < 10; ++i)
        session.send(chunk(10));
    session.send(chunk(30));
    EXPECT_EQ(session.voiceLevel(), 0);
    session.send(chunk(31));
    EXPECT_EQ(session.voiceLevel(), 31);
}

TEST_F(TranslateSessionTest, TheVoiceLevelIsSmoothed)
{
    nextConnectFails = true;
    session.send(chunk(1));
    session.send(chunk(100));
    EXPECT_EQ(session.voiceLevel(), 100);
    session.send(chunk(200));
    EXPECT_DOUBLE_EQ(session.voiceLevel(), 110);
}

TEST_F(TranslateSessionTest, HeldAudioGoesOutOldestFirstOnceTheSetupIsConfirmed)
{
    session.send(chunk(1));
    for (qint16 value : { 2, 3, 4 })
        session.send(chunk(value));
    session.send(chunk(5000));
    ASSERT_EQ(transports.size(), 1u);
    EXPECT_EQ(statuses, std::vector { TranslateStatus::connecting() });
    EXPECT_EQ(session.heldCount(), 4) << "the newest four, this one included";
    EXPECT_EQ(transports[0]->sentKinds(), QStringList { QStringLiteral("setup") });

    confirm();
    EXPECT_TRUE(session.isLive());
    EXPECT_EQ(statuses.back(), TranslateStatus::live());
    EXPECT_EQ(audioSentOn(0).size(), 4);
    // Lifted by the gain of the first voice (2500 / 5000 → 1, unchanged), oldest first.
    const QByteArray sent = transports[0]->sentAudio();
    ASSERT_EQ(sent.size(), 4 * 320);
    qint16 first = 0;
    qint16 last = 0;
    std::memcpy(&first, sent.constData(), 2);
    std::memcpy(&last, sent.constData() + 3 * 320, 2);
    EXPECT_EQ(first, 2 * 40) << "before the first voice the gain was 40";
    EXPECT_EQ(last, 5000);

    session.send(chunk(4000));
    settle();
    EXPECT_EQ(audioSentOn(0).size(), 5);
}

TEST_F(TranslateSessionTest, AnUnconfirmedAttemptFailsAndWaitsBeforeTheNext)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    for (int i = 0; i < 500; ++i)
        clock.advance(20ms);
    settle();
    EXPECT_FALSE(session.isLive());
    EXPECT_TRUE(transports[0]->isClosed());
    EXPECT_EQ(statuses.back(), TranslateStatus::waiting());

    // Voice again within the two seconds: no attempt; after them, one.
    clock.advance(1900ms);
    session.send(chunk(5000));
    EXPECT_EQ(transports.size(), 1u);
    clock.advance(100ms);
    session.send(chunk(5000));
    EXPECT_EQ(transports.size(), 2u);
}

TEST_F(TranslateSessionTest, TheThirdFailureShowsWhatTheServerSaid)
{
    nextCloseDescription = QStringLiteral("1008 API key not valid. Please pass a valid API key.");
    session.send(chunk(1));
    for (int attempt = 0; attempt < 3; ++attempt) {
        session.send(chunk(5000));
        ASSERT_EQ(transports.size(), size_t(attempt + 1));
        for (int i = 0; i < 500; ++i)
            clock.advance(20ms);
        settle();
        clock.advance(std::chrono::milliseconds(TranslateSession::retryDelayMs(attempt + 1)));
    }
    EXPECT_EQ(statuses.back(),
        TranslateStatus::failed(
            QStringLiteral("Translation stopped: Gemini didn't accept your key.")));
    const auto waits = std::count(statuses.begin(), statuses.end(), TranslateStatus::waiting());
    EXPECT_EQ(waits, 2);
}

TEST_F(TranslateSessionTest, SilenceClosesTheLiveConnectionAndDropsTheChunk)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    confirm();
    const int sentBefore = int(audioSentOn(0).size());
    clock.advance(21s);
    session.send(chunk(2));
    settle();
    EXPECT_FALSE(session.isLive());
    EXPECT_TRUE(transports[0]->isClosed());
    EXPECT_EQ(statuses.back(), TranslateStatus::waiting());
    EXPECT_EQ(int(audioSentOn(0).size()), sentBefore);
}

TEST_F(TranslateSessionTest, GoAwayReplacesTheLiveConnectionAndClosesTheOldLater)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    confirm();
    transports[0]->push(QJsonObject { { QStringLiteral("sessionResumptionUpdate"),
        QJsonObject { { QStringLiteral("newHandle"), QStringLiteral("h-1") },
            { QStringLiteral("resumable"), true } } } });
    transports[0]->push(QJsonObject { { QStringLiteral("goAway"), QJsonObject() } });
    settle();
    ASSERT_EQ(transports.size(), 2u);
    const QJsonObject setup
        = transports[1]->sent().first().value(QStringLiteral("setup")).toObject();
    EXPECT_EQ(setup.value(QStringLiteral("sessionResumption"))
                  .toObject()
                  .value(QStringLiteral("handle"))
                  .toString(),
        QStringLiteral("h-1"));
    confirm();
    EXPECT_FALSE(transports[0]->isClosed()) << "its last text may still come";
    session.send(chunk(5000));
    settle();
    EXPECT_EQ(audioSentOn(1).size(), 1);

    // A late goAway on the replaced connection changes nothing.
    transports[0]->push(QJsonObject { { QStringLiteral("goAway"), QJsonObject() } });
    settle();
    EXPECT_EQ(transports.size(), 2u);
    clock.advance(8s);
    settle();
    EXPECT_TRUE(transports[0]->isClosed());
    EXPECT_FALSE(transports[1]->isClosed());
}

TEST_F(TranslateSessionTest, ABrokenLiveConnectionIsReplacedOnlyWhilePeopleSpeak)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    confirm();
    transports[0]->failReceive(QStringLiteral("connection reset"));
    settle();
    EXPECT_EQ(transports.size(), 2u) << "voice was heard just now";
    confirm();
    EXPECT_TRUE(session.isLive());

    clock.advance(25s);
    transports[1]->failReceive(QStringLiteral("connection reset"));
    settle();
    EXPECT_EQ(transports.size(), 2u);
    EXPECT_EQ(statuses.back(), TranslateStatus::waiting());
}

TEST_F(TranslateSessionTest, HeardAndTranslatedTextReachTheTranslator)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    confirm();
    transports[0]->push(QJsonObject { { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("inputTranscription"),
                          QJsonObject { { QStringLiteral("text"), QStringLiteral("Bonjour") } } },
            { QStringLiteral("outputTranscription"),
                QJsonObject { { QStringLiteral("text"), QStringLiteral("Hello") } } } } } });
    settle();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, TranslateSession::Event::Case::heard);
    EXPECT_EQ(events[0].text, QStringLiteral("Bonjour"));
    EXPECT_EQ(events[1].kind, TranslateSession::Event::Case::translated);
}

TEST_F(TranslateSessionTest, AfterStopNothingMoves)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    session.stop();
    for (int i = 0; i < 500; ++i)
        clock.advance(20ms);
    settle();
    EXPECT_TRUE(transports[0]->isClosed());
    session.send(chunk(5000));
    clock.advance(60s);
    session.send(chunk(5000));
    EXPECT_EQ(transports.size(), 1u);
    EXPECT_EQ(session.heldCount(), 0);
}

TEST_F(TranslateSessionTest, FedChunksKeepTheirOrderAcrossThreads)
{
    session.send(chunk(1));
    session.send(chunk(5000));
    confirm();
    QThread* feeder = QThread::create([this] {
        for (qint16 value = 1000; value < 1100; ++value)
            session.feed(chunk(value, value, 1));
    });
    feeder->start();
    feeder->wait();
    delete feeder;
    settle();
    const QByteArray sent = transports[0]->sentAudio();
    // The held two went first; then the hundred fed ones, lifted by one gain, in order.
    std::vector<qint16> values;
    for (qsizetype at = 2 * 320; at + 2 <= sent.size(); at += 2) {
        qint16 value = 0;
        std::memcpy(&value, sent.constData() + at, 2);
        values.push_back(value);
    }
    ASSERT_EQ(values.size(), 100u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

} // namespace
