#include "core/cloud/LiveTranscriptionSession.h"
#include "core/cloud/WebSocketTransport.h"
#include "core/history/SendLedger.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeLiveTransport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::test;

namespace {

using StartResult = tl::expected<void, LiveTranscriptionSession::StartError>;

QJsonObject setupComplete()
{
    return { { QStringLiteral("setupComplete"), QJsonObject {} } };
}

QByteArray pcm(int bytes, char fill)
{
    return QByteArray(bytes, fill);
}

} // namespace

namespace lumavert {
inline void PrintTo(const StartResult& result, std::ostream* out)
{
    if (result)
        *out << "started";
    else if (auto* live = std::get_if<LiveError>(&result.error()))
        *out << live->description().toStdString();
    else
        *out << std::get<QString>(result.error()).toStdString();
}
inline void PrintTo(const LiveOutcome& outcome, std::ostream* out)
{
    *out << (outcome.kind == LiveOutcome::Case::completed ? "completed(" : "unusable(")
         << outcome.text.toStdString() << ")";
}
} // namespace lumavert

// A session on a fake transport and a fake clock: fake time moves only in small steps taken by
// the test, so every quiet period and limit is exact.
class LiveSessionTest : public ::testing::Test
{
protected:
    LiveSessionTest()
        : transport(std::make_shared<FakeLiveTransport>())
        , ring(std::make_shared<PCMRing>(8))
        , session(std::make_unique<LiveTranscriptionSession>(transport,
              LiveSetup { QStringLiteral("gemini-3.5-transcribe-live"), false,
                  { QStringLiteral("Lumavert") } },
              ring, clock))
    {
        // By default the server confirms the setup.
        transport->onSend = [this](const QJsonObject& message) {
            if (message.contains(QStringLiteral("setup")) && confirmSetup)
                transport->push(setupComplete());
            if (onSend)
                onSend(message);
        };
    }

    // Lets `ms` of fake time pass in 10 ms steps, with the event loop turning in between.
    void pass(qint64 ms)
    {
        const qint64 until = clock.monotonicMs() + ms;
        while (clock.monotonicMs() < until) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            clock.advance(
                std::chrono::milliseconds(std::min<qint64>(10, until - clock.monotonicMs())));
        }
        QCoreApplication::processEvents();
    }

    template<typename T> T drive(Running<T>& task, qint64 limitMs = 20000)
    {
        const qint64 until = clock.monotonicMs() + limitMs;
        while (!task.done() && clock.monotonicMs() < until)
            pass(10);
        return task.result();
    }

    StartResult open()
    {
        Running<StartResult> start(session->start(5, {}));
        return drive(start);
    }

    FakeClock clock;
    std::shared_ptr<FakeLiveTransport> transport;
    std::shared_ptr<PCMRing> ring;
    std::unique_ptr<LiveTranscriptionSession> session;
    bool confirmSetup = true;
    std::function<void(const QJsonObject&)> onSend;
};

TEST_F(LiveSessionTest, AudioQueuedBeforeTheSetupGoesOutAfterActivityStartInOrder)
{
    confirmSetup = false;
    auto ledger = std::make_shared<SendLedger>();
    ledger->setSources({ { QStringLiteral("Grafana"), QStringLiteral("window") } });
    Running<StartResult> start(session->start(
        5, { QStringLiteral("lumavert"), QStringLiteral("Grafana") }, SendScope(ledger)));
    session->enqueue(pcm(3200, 'a'));
    session->enqueue(pcm(3200, 'b'));
    pass(100);
    EXPECT_EQ(transport->sentKinds(), QStringList { QStringLiteral("setup") })
        << "nothing before the confirmation";
    transport->push(QJsonObject { { QStringLiteral("setup_complete"), QJsonObject {} } });
    const auto started = drive(start);
    ASSERT_TRUE(started) << ::testing::PrintToString(started);
    session->enqueue(pcm(1600, 'c'));
    pass(50);
    EXPECT_EQ(transport->sentKinds(),
        (QStringList { QStringLiteral("setup"), QStringLiteral("activityStart"),
            QStringLiteral("audio"), QStringLiteral("audio"), QStringLiteral("audio") }));
    EXPECT_EQ(transport->sentAudio(), pcm(3200, 'a') + pcm(3200, 'b') + pcm(1600, 'c'));
    EXPECT_EQ(session->acceptedBytes(), 8000);

    const QJsonObject setup = transport->sent().first().value(QStringLiteral("setup")).toObject();
    EXPECT_EQ(setup.value(QStringLiteral("inputAudioTranscription"))
                  .toObject()
                  .value(QStringLiteral("customVocabulary"))
                  .toArray(),
        (QJsonArray { QStringLiteral("Lumavert"), QStringLiteral("Grafana") }))
        << "a screen term repeating the dictionary is not added";
    const auto items = ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, SentItem::Kind::audioStream);
    EXPECT_EQ(items[0].host, QStringLiteral("live.example"));
    EXPECT_EQ(items[0].model, QStringLiteral("gemini-3.5-transcribe-live"));
    EXPECT_EQ(items[0].vocabularyTerms, 1);
    EXPECT_EQ(items[0].windowNames, 1);
    EXPECT_EQ(items[0].hintSources, QStringList { QStringLiteral("window") });

    // The turn completes after the end of speech; audio offered after finish began never goes out.
    onSend = [this](const QJsonObject& message) {
        if (message.value(QStringLiteral("realtimeInput"))
                .toObject()
                .contains(QStringLiteral("activityEnd"))) {
            transport->pushFinal(QStringLiteral("hello"));
            transport->pushFinal(QStringLiteral(" world "));
            transport->pushTurnComplete();
        }
    };
    Running<LiveOutcome> finish(session->finish(6));
    session->enqueue(pcm(3200, 'z'));
    EXPECT_EQ(drive(finish), LiveOutcome::completed(QStringLiteral("hello world")));
    EXPECT_EQ(transport->sentKinds().last(), QStringLiteral("activityEnd"));
    EXPECT_FALSE(transport->sentAudio().contains('z'));
    EXPECT_EQ(session->acceptedBytes(), 8000);
    EXPECT_TRUE(transport->isClosed());
}

TEST_F(LiveSessionTest, SetupRefusedTimedOutOrSkippingOtherReplies)
{
    confirmSetup = false;
    onSend = [this](const QJsonObject& message) {
        if (message.contains(QStringLiteral("setup"))) {
            transport->pushPartial(QStringLiteral("not yet"));
            transport->push(QJsonObject { { QStringLiteral("error"),
                QJsonObject {
                    { QStringLiteral("message"), QStringLiteral("model not allowed") } } } });
        }
    };
    auto refused = open();
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<LiveError>(refused.error()),
        LiveError::refused(QStringLiteral("model not allowed")));

    // A silent server: the wait ends exactly at the limit.
    transport = std::make_shared<FakeLiveTransport>();
    session = std::make_unique<LiveTranscriptionSession>(
        transport, LiveSetup { QStringLiteral("m"), true, {} }, ring, clock);
    const qint64 began = clock.monotonicMs();
    Running<StartResult> start(session->start(5, {}));
    pass(4990);
    EXPECT_FALSE(start.done());
    pass(10);
    ASSERT_TRUE(start.done());
    auto timedOut = start.result();
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(std::get<LiveError>(timedOut.error()), LiveError::setupTimedOut());
    EXPECT_EQ(clock.monotonicMs() - began, 5000);

    // finish() on an unconfirmed session closes nothing; cancel() does.
    Running<LiveOutcome> finish(session->finish(6));
    EXPECT_EQ(drive(finish), LiveOutcome::unusable(QStringLiteral("setup never completed")));
    EXPECT_FALSE(transport->isClosed());
    session->cancel();
    session->abort();
    EXPECT_TRUE(transport->isClosed());
    EXPECT_EQ(transport->closeCount(), 1) << "closing twice does nothing the second time";
}

struct SettleCase
{
    const char* name;
    // What the server sends, relative to the activity end: (milliseconds after, action).
    std::vector<std::pair<int, std::function<void(FakeLiveTransport&)>>> script;
    LiveOutcome expected;
    // When the outcome is there, in fake milliseconds after finish() began (a window).
    int earliestMs;
    int latestMs;
};

class LiveSettle : public LiveSessionTest, public ::testing::WithParamInterface<SettleCase>
{
};

TEST_P(LiveSettle, DecidesFromWhatArrivesAfterTheEndOfSpeech)
{
    const SettleCase& c = GetParam();
    ASSERT_TRUE(open());
    session->enqueue(pcm(3200, 'a'));
    pass(50);
    const qint64 began = clock.monotonicMs();
    Running<LiveOutcome> finish(session->finish(6));
    for (const auto& [at, action] : c.script) {
        pass(began + at - clock.monotonicMs());
        action(*transport);
    }
    const LiveOutcome outcome = drive(finish);
    EXPECT_EQ(outcome, c.expected);
    const qint64 took = clock.monotonicMs() - began;
    EXPECT_GE(took, c.earliestMs);
    EXPECT_LE(took, c.latestMs);
}

using Transport = FakeLiveTransport;
const auto final_ = [](QString text) { return [text](Transport& t) { t.pushFinal(text); }; };
const auto partial_ = [](QString text) { return [text](Transport& t) { t.pushPartial(text); }; };
const auto turnComplete_ = [](Transport& t) { t.pushTurnComplete(); };

INSTANTIATE_TEST_SUITE_P(Outcomes, LiveSettle,
    ::testing::Values(SettleCase { "turnCompleteDecidesAfterAQuietMoment",
                          { { 100, final_(QStringLiteral("done")) }, { 300, turnComplete_ } },
                          LiveOutcome::completed(QStringLiteral("done")), 500, 540 },
        SettleCase { "finalThenQuiet", { { 100, final_(QStringLiteral("quiet")) } },
            LiveOutcome::completed(QStringLiteral("quiet")), 1300, 1340 },
        SettleCase { "nothingHeardGivesUpSoon", {},
            LiveOutcome::unusable(QStringLiteral("server went quiet without finishing the turn")),
            700, 740 },
        SettleCase { "onlyAPartialGivesUpLater", { { 0, partial_(QStringLiteral("hel")) } },
            LiveOutcome::unusable(QStringLiteral("server went quiet without finishing the turn")),
            1500, 1540 },
        SettleCase { "pendingPartialBlocksTheQuietRule",
            { { 100, final_(QStringLiteral("one")) }, { 200, partial_(QStringLiteral("two")) } },
            LiveOutcome::unusable(QStringLiteral("turn never completed")), 6000, 6040 },
        SettleCase { "serverError",
            { { 100,
                [](Transport& t) {
                    t.push(QJsonObject { { QStringLiteral("error"), QJsonObject {} } });
                } } },
            LiveOutcome::unusable(QStringLiteral("unknown live error")), 100, 140 },
        SettleCase { "goAway",
            { { 100,
                [](Transport& t) {
                    t.push(QJsonObject { { QStringLiteral("goAway"), QJsonObject {} } });
                } } },
            LiveOutcome::unusable(QStringLiteral("server sent goAway")), 100, 140 },
        SettleCase { "droppedConnection",
            { { 100, [](Transport& t) { t.failReceive(QStringLiteral("connection reset")); } } },
            LiveOutcome::unusable(QStringLiteral("receive failed: connection reset")), 100, 140 },
        SettleCase { "emptyFinals",
            { { 100, final_(QStringLiteral(" \t")) }, { 150, turnComplete_ } },
            LiveOutcome::unusable(QStringLiteral("final transcript was empty")), 350, 390 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveSessionTest, FinalsOnlyBeforeTheEndAndAnEarlyTurnCompleteDoNotCount)
{
    ASSERT_TRUE(open());
    transport->pushFinal(QStringLiteral("early"));
    transport->pushTurnComplete();
    pass(100);
    const qint64 began = clock.monotonicMs();
    Running<LiveOutcome> finish(session->finish(6));
    EXPECT_EQ(drive(finish),
        LiveOutcome::unusable(QStringLiteral("server went quiet without finishing the turn")));
    EXPECT_GE(clock.monotonicMs() - began, 1500) << "something was heard: the longer quiet applies";
}

TEST_F(LiveSessionTest, LostAudioMakesTheTranscriptUnusable)
{
    ASSERT_TRUE(open());
    // More than the ring holds while the send loop has no chance to run.
    for (int i = 0; i < 90; ++i)
        session->enqueue(pcm(3200, 'x'));
    onSend = [this](const QJsonObject& message) {
        if (message.value(QStringLiteral("realtimeInput"))
                .toObject()
                .contains(QStringLiteral("activityEnd"))) {
            transport->pushFinal(QStringLiteral("complete text"));
            transport->pushTurnComplete();
        }
    };
    Running<LiveOutcome> finish(session->finish(6));
    EXPECT_EQ(drive(finish),
        LiveOutcome::unusable(QStringLiteral("dropped 10 chunks — stream is truncated")));
    EXPECT_EQ(session->acceptedBytes(), 80 * 3200) << "the caller's byte check sees the loss too";
}

TEST_F(LiveSessionTest, FailedSendsAreRecordedOnceAndKeepTheFirstReason)
{
    ASSERT_TRUE(open());
    transport->failSendsFrom = 3; // setup, activityStart, one chunk
    session->enqueue(pcm(3200, 'a'));
    pass(20);
    session->enqueue(pcm(3200, 'b'));
    pass(20);
    transport->failReceive(QStringLiteral("later failure"));
    pass(20);
    EXPECT_EQ(session->acceptedBytes(), 3200)
        << "a chunk that did not reach the socket is not counted";
    Running<LiveOutcome> finish(session->finish(6));
    EXPECT_EQ(drive(finish), LiveOutcome::unusable(QStringLiteral("send failed: socket closed")));
}

TEST_F(LiveSessionTest, ActivityEndThatNeverGoesOutEndsAfterTwoSeconds)
{
    ASSERT_TRUE(open());
    transport->holdSendsFrom = 2;
    const qint64 began = clock.monotonicMs();
    Running<LiveOutcome> finish(session->finish(6));
    EXPECT_EQ(drive(finish), LiveOutcome::unusable(QStringLiteral("activityEnd never flushed")));
    EXPECT_EQ(clock.monotonicMs() - began, 2000);
}

TEST(LiveFinals, JoinWithSpacesExceptAfterLineBreaksAndBetweenUnspacedScripts)
{
    EXPECT_EQ(joinLiveFinals({ QStringLiteral(" Hello"), QStringLiteral("world ") }),
        QStringLiteral("Hello world"));
    EXPECT_EQ(joinLiveFinals({ QStringLiteral("今日は"), QStringLiteral("いい天気") }),
        QStringLiteral("今日はいい天気"));
    EXPECT_EQ(joinLiveFinals({ QStringLiteral("한국"), QStringLiteral("ok") }),
        QStringLiteral("한국 ok"));
    EXPECT_EQ(joinLiveFinals({ QStringLiteral("first"), QStringLiteral("\nsecond") }),
        QStringLiteral("first\nsecond"));
    EXPECT_EQ(
        joinLiveFinals({ QStringLiteral("a\n"), QStringLiteral("b") }), QStringLiteral("a\nb"));
    EXPECT_EQ(joinLiveFinals({ QStringLiteral("  "), QStringLiteral("\t") }), QString());
    EXPECT_EQ(joinLiveFinals({ QStringLiteral("😀"), QStringLiteral("x") }), QStringLiteral("😀 x"));
}

// The whole road over a real web socket to the fake server, on the real clock.
TEST(LiveSessionOverWebSocket, StreamsToTheFakeServerWithTheKeyOnlyInTheHandshake)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    server.setLiveSetup(FakeGeminiServer::LiveSetup::confirmSnakeCase);
    server.onLiveMessage(
        [](FakeGeminiServer::LiveConnection& connection, const QJsonObject& message) {
            const QJsonObject input = message.value(QStringLiteral("realtimeInput")).toObject();
            if (input.contains(QStringLiteral("audio")))
                connection.sendPartial(QStringLiteral("hel"));
            if (input.contains(QStringLiteral("activityEnd"))) {
                connection.sendFinal(QStringLiteral("hello there"));
                connection.sendTurnComplete();
            }
        });
    auto transport
        = std::make_shared<WebSocketTransport>([] { return kTestKey; }, server.liveEndpoint());
    auto ring = std::make_shared<PCMRing>(8);
    LiveTranscriptionSession session(
        transport, LiveSetup { QStringLiteral("gemini-3.5-transcribe-live"), true, {} }, ring);
    QStringList partials;
    QObject::connect(&session, &LiveTranscriptionSession::partialTranscript,
        [&](const QString& text) { partials << text; });

    session.enqueue(pcm(3200, 'p'));
    auto started = Running<StartResult>(session.start(5, {})).result();
    ASSERT_TRUE(started);
    session.enqueue(pcm(3200, 'q'));
    ASSERT_TRUE(spinUntil([&] { return session.acceptedBytes() == 6400 && !partials.isEmpty(); }));
    EXPECT_EQ(Running<LiveOutcome>(session.finish(6)).result(),
        LiveOutcome::completed(QStringLiteral("hello there")));

    const auto messages = server.liveMessages();
    ASSERT_GE(messages.size(), 5);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("setup")));
    EXPECT_TRUE(messages[1]
                    .value(QStringLiteral("realtimeInput"))
                    .toObject()
                    .contains(QStringLiteral("activityStart")));
    EXPECT_TRUE(messages.last()
                    .value(QStringLiteral("realtimeInput"))
                    .toObject()
                    .contains(QStringLiteral("activityEnd")));
    EXPECT_EQ(server.liveHandshakeHeader("x-goog-api-key"), kTestKey.toUtf8());
    EXPECT_FALSE(server.liveHandshakeUrl().toString().contains(kTestKey));
    EXPECT_EQ(partials.first(), QStringLiteral("hel"));
}

TEST(LiveSessionOverWebSocket, GoAwayAndRefusalFromTheServer)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    server.setLiveSetup(FakeGeminiServer::LiveSetup::refuse, QStringLiteral("API key not valid"));
    {
        auto transport
            = std::make_shared<WebSocketTransport>([] { return kTestKey; }, server.liveEndpoint());
        LiveTranscriptionSession session(
            transport, LiveSetup { QStringLiteral("m"), false, {} }, std::make_shared<PCMRing>(8));
        auto started = Running<StartResult>(session.start(5, {})).result();
        ASSERT_FALSE(started);
        EXPECT_EQ(std::get<LiveError>(started.error()),
            LiveError::refused(QStringLiteral("API key not valid")));
        session.cancel();
    }
    server.setLiveSetup(FakeGeminiServer::LiveSetup::confirm);
    server.onLiveMessage(
        [](FakeGeminiServer::LiveConnection& connection, const QJsonObject& message) {
            if (message.value(QStringLiteral("realtimeInput"))
                    .toObject()
                    .contains(QStringLiteral("audio")))
                connection.sendGoAway();
        });
    auto transport
        = std::make_shared<WebSocketTransport>([] { return kTestKey; }, server.liveEndpoint());
    LiveTranscriptionSession session(
        transport, LiveSetup { QStringLiteral("m"), false, {} }, std::make_shared<PCMRing>(8));
    ASSERT_TRUE(Running<StartResult>(session.start(5, {})).result());
    session.enqueue(pcm(320, 'g'));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(Running<LiveOutcome>(session.finish(6)).result(),
        LiveOutcome::unusable(QStringLiteral("server sent goAway")));
}

TEST(LiveSessionOverWebSocket, SilentServerTimesOutAndADroppedConnectionIsUnusable)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    server.setLiveSetup(FakeGeminiServer::LiveSetup::silent);
    {
        auto transport
            = std::make_shared<WebSocketTransport>([] { return kTestKey; }, server.liveEndpoint());
        LiveTranscriptionSession session(
            transport, LiveSetup { QStringLiteral("m"), false, {} }, std::make_shared<PCMRing>(8));
        auto started = Running<StartResult>(session.start(0.3, {})).result();
        ASSERT_FALSE(started);
        EXPECT_EQ(std::get<LiveError>(started.error()), LiveError::setupTimedOut());
        session.cancel();
    }
    server.setLiveSetup(FakeGeminiServer::LiveSetup::confirm);
    server.onLiveMessage(
        [](FakeGeminiServer::LiveConnection& connection, const QJsonObject& message) {
            if (message.value(QStringLiteral("realtimeInput"))
                    .toObject()
                    .contains(QStringLiteral("audio")))
                connection.drop();
        });
    auto transport
        = std::make_shared<WebSocketTransport>([] { return kTestKey; }, server.liveEndpoint());
    LiveTranscriptionSession session(
        transport, LiveSetup { QStringLiteral("m"), false, {} }, std::make_shared<PCMRing>(8));
    ASSERT_TRUE(Running<StartResult>(session.start(5, {})).result());
    session.enqueue(pcm(320, 'd'));
    spinUntil([] { return false; }, 300);
    const LiveOutcome outcome = Running<LiveOutcome>(session.finish(6)).result();
    EXPECT_EQ(outcome.kind, LiveOutcome::Case::unusable);
    EXPECT_TRUE(outcome.text.startsWith(QLatin1String("receive failed: "))
        || outcome.text.startsWith(QLatin1String("activityEnd failed: ")))
        << outcome.text.toStdString();
    EXPECT_FALSE(outcome.text.contains(kTestKey));
}
