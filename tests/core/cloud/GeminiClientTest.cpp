#include "core/cloud/GeminiClient.h"
#include "base/Log.h"
#include "core/cloud/GeminiLimit.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/SendLedger.h"
#include "platform/fake/FakeNetworkMonitor.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/ClientSockets.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::test;
using Answer = FakeGeminiServer::Answer;

namespace {

const QByteArray kInteractions = "/v1beta/interactions";
const QString kModel = QStringLiteral("gemini-3.5-flash-lite");
const QByteArray kGenerate = "/v1beta/models/gemini-3.5-flash-lite:generateContent";

QByteArray errorBody(const QString& message)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("error"),
                             QJsonObject { { QStringLiteral("message"), message } } } })
        .toJson(QJsonDocument::Compact);
}

// Counts the quota broadcasts while it lives.
struct LimitListener
{
    LimitListener()
    {
        id = NotificationCenter::defaultCenter().observe(
            geminiLimitReached(), [this](const QVariant& object) {
                limits.push_back(
                    object.toMap().value(QStringLiteral("limit")).value<GeminiLimit>());
            });
    }
    ~LimitListener() { NotificationCenter::defaultCenter().remove(id); }
    NotificationCenter::ObserverId id;
    std::vector<GeminiLimit> limits;
};

TranscriptionError errorOf(const GeminiClient::Result<QByteArray>& result)
{
    EXPECT_FALSE(result.has_value());
    if (result || !result.error().error)
        return TranscriptionError::implausible();
    return *result.error().error;
}

} // namespace

struct StatusCase
{
    const char* name;
    int status;
    QByteArray body;
    bool modelError;
    std::optional<TranscriptionError> expected; // none: the body comes back
};

class GeminiStatusTable : public GeminiFixture, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(GeminiStatusTable, MapsEachAnswerToItsTypedError)
{
    const StatusCase& c = GetParam();
    server.enqueue(kGenerate, Answer::json(c.status, c.body));
    LogCapture logs;
    auto result = Running(
        client->postJSON(QStringLiteral("v1beta/models/gemini-3.5-flash-lite:generateContent"),
            "{}", server.endpoint(), 30, kModel, c.modelError, false))
                      .result();
    if (!c.expected) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.body);
    } else {
        EXPECT_EQ(errorOf(result), *c.expected);
    }
    if (c.status >= 500 && c.status <= 599) {
        EXPECT_FALSE(logs.all().contains(QLatin1String("GeminiClient:")))
            << "5xx answers are not logged";
    }
    EXPECT_EQ(server.requests(kGenerate).size(), 1);
}

const QByteArray kListError = R"([{"error":{"message":"in a list"}}])";
const QByteArray kPerDay
    = R"({"error":{"details":[{"violations":[{"quotaId":"GenerateRequestsPerDayPerProject"}]}]}})";
const QByteArray kSpendCap
    = R"({"error":{"message":"Your project has exceeded its spending cap."}})";

INSTANTIATE_TEST_SUITE_P(Statuses, GeminiStatusTable,
    ::testing::Values(StatusCase { "ok", 200, R"({"candidates":[]})", true, std::nullopt },
        StatusCase { "badRequestMessage", 400, errorBody(QStringLiteral("bad field")), true,
            TranscriptionError::badRequest(QStringLiteral("bad field")) },
        StatusCase { "badRequestList", 400, kListError, true,
            TranscriptionError::badRequest(QStringLiteral("in a list")) },
        StatusCase { "badRequestEmpty", 400, "", true,
            TranscriptionError::badRequest(QStringLiteral("http_400")) },
        StatusCase { "unauthorized", 401, errorBody(QStringLiteral("key")), true,
            TranscriptionError::auth() },
        StatusCase { "forbiddenModel", 403, errorBody(QStringLiteral("no access")), true,
            TranscriptionError::modelUnavailable(
                QStringLiteral("gemini-3.5-flash-lite"), QStringLiteral("no access")) },
        StatusCase { "notFoundModelNoDetail", 404, "", true,
            TranscriptionError::modelUnavailable(
                QStringLiteral("gemini-3.5-flash-lite"), std::nullopt) },
        StatusCase { "forbiddenInteractions", 403, errorBody(QStringLiteral("x")), false,
            TranscriptionError::network(QStringLiteral("interactions_unavailable_403")) },
        StatusCase { "notFoundInteractions", 404, "", false,
            TranscriptionError::network(QStringLiteral("interactions_unavailable_404")) },
        StatusCase {
            "quotaPerMinute", 429, "{}", true, TranscriptionError::rateLimitedTransient() },
        StatusCase { "quotaPerDay", 429, kPerDay, true, TranscriptionError::rateLimitedDaily() },
        StatusCase {
            "quotaSpendCap", 429, kSpendCap, true, TranscriptionError::rateLimitedDaily() },
        StatusCase { "serverError", 500, errorBody(QStringLiteral("boom")), true,
            TranscriptionError::network(QStringLiteral("http_500")) },
        StatusCase {
            "unavailable", 503, "", true, TranscriptionError::network(QStringLiteral("http_503")) },
        StatusCase { "lastServerStatus", 599, "", true,
            TranscriptionError::network(QStringLiteral("http_599")) },
        StatusCase { "otherSuccess", 201, "{}", true,
            TranscriptionError::network(QStringLiteral("http_201")) },
        StatusCase { "redirectNotFollowed", 302, "", true,
            TranscriptionError::network(QStringLiteral("http_302")) },
        StatusCase { "paymentRequired", 402, "", true,
            TranscriptionError::network(QStringLiteral("http_402")) },
        StatusCase { "teapotWithMessage", 418, errorBody(QStringLiteral("short and stout")), true,
            TranscriptionError::network(QStringLiteral("short and stout")) },
        StatusCase { "notUtf8", 409, QByteArray("\xff\xfe\x80", 3), true,
            TranscriptionError::network(QStringLiteral("http_409")) }),
    [](const auto& info) { return std::string(info.param.name); });

// Answers every connection with bytes that are no TLS and hangs up: the handshake fails.
class GarbageServer
{
public:
    GarbageServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    }
    QUrl endpoint() const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

// The ways a missing network shows on Linux all take the offline road; a server that answers,
// however badly, does not.
TEST_F(GeminiFixture, LinuxSymptomsOfAMissingNetworkAreOffline)
{
    Answer late = Answer::json(200, generateAnswer(QStringLiteral("too late")));
    late.delayMs = 3000;
    server.enqueue(kGenerate, late);
    Answer drop;
    drop.drop = true;
    // Qt's HTTP layer itself tries a dropped connection again before it gives up.
    for (int i = 0; i < 3; ++i)
        server.enqueue(kGenerate, drop);
    // Accepts connections and never says a word: a TLS session never starts.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QUrl silentTls(QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort()));
    const GarbageServer garbage;

    struct Case
    {
        const char* label;
        QUrl endpoint;
        double deadline;
        std::optional<TranscriptionError> expected; // none: `network` with a code
    };
    const std::vector<Case> cases {
        { "request sent, answer too slow", server.endpoint(), 0.3, TranscriptionError::timeout() },
        { "dropped connection", server.endpoint(), 30, TranscriptionError::offline() },
        // Nothing listens on port 9 of the loopback address.
        { "refused connection", QUrl(QStringLiteral("http://127.0.0.1:9/")), 30,
            TranscriptionError::offline() },
        { "host not found", QUrl(QStringLiteral("http://gemini.invalid/")), 30,
            TranscriptionError::offline() },
        { "TLS never starts before the idle time-out", silentTls, 0.3,
            TranscriptionError::offline() },
        { "a server that speaks no TLS", garbage.endpoint(), 30, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = Running(client->cleanup(QStringLiteral("hi"), kModel, c.endpoint, c.deadline))
                          .result();
        ASSERT_FALSE(result);
        ASSERT_TRUE(result.error().error);
        if (c.expected) {
            EXPECT_EQ(*result.error().error, *c.expected);
        } else {
            EXPECT_EQ(result.error().error->kind(), TranscriptionError::Case::network);
            EXPECT_EQ(result.error().error->message(),
                QString::number(int(QNetworkReply::SslHandshakeFailedError)));
        }
    }
}

// While the network monitor reports no usable path, any failure below HTTP is offline.
TEST_F(GeminiFixture, TheNetworkMonitorDecidesFailuresBelowHttp)
{
    auto owned = std::make_unique<FakeNetworkMonitor>(NetworkMonitor::PathStatus::unsatisfied);
    FakeNetworkMonitor* monitor = owned.get();
    client->watchNetwork(std::move(owned));
    EXPECT_TRUE(monitor->isStarted());
    const GarbageServer garbage;

    auto cleanup = [&] {
        return Running(client->cleanup(QStringLiteral("hi"), kModel, garbage.endpoint(), 30))
            .result();
    };
    auto without = cleanup();
    ASSERT_FALSE(without);
    EXPECT_EQ(without.error().error, TranscriptionError::offline());

    monitor->update(NetworkMonitor::PathStatus::satisfied);
    auto with = cleanup();
    ASSERT_FALSE(with);
    ASSERT_TRUE(with.error().error);
    EXPECT_EQ(with.error().error->kind(), TranscriptionError::Case::network);

    // An answer from the server is an answer, whatever the monitor says.
    monitor->update(NetworkMonitor::PathStatus::requiresConnection);
    server.enqueue(kGenerate, Answer::json(500, "{}"));
    auto answered
        = Running(client->cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30)).result();
    ASSERT_FALSE(answered);
    EXPECT_EQ(answered.error().error, TranscriptionError::network(QStringLiteral("http_500")));
}

TEST_F(GeminiFixture, DeadlineWinsWhileTheBodyIsStillArriving)
{
    Answer slow
        = Answer::json(200, generateAnswer(QStringLiteral("a long answer that trickles in")));
    slow.trickleBytes = 1;
    slow.trickleIntervalMs = 40;
    server.enqueue(kGenerate, slow);
    Running task(client->cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 5));
    ASSERT_TRUE(spinUntil([&] { return server.requests(kGenerate).size() == 1; }));
    spinUntil([] { return false; }, 200); // some bytes arrive
    EXPECT_FALSE(task.done());
    clock.advance(std::chrono::milliseconds(4999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.done());
    clock.advance(std::chrono::milliseconds(1));
    auto result = task.result();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error, TranscriptionError::timeout());
}

// A server that trickles its answer never outlasts a request's overall deadline (on the fake
// clock), although every byte resets the idle time-out.
TEST_F(GeminiFixture, KeyCheckAndModelLookupHaveAnOverallDeadline)
{
    const auto trickling = [] {
        Answer slow = Answer::json(200, QByteArray(4000, ' ') + "{}");
        slow.trickleBytes = 1;
        slow.trickleIntervalMs = 20;
        return slow;
    };
    server.enqueue("/v1beta/models", trickling());
    Running check(client->validateKey(server.endpoint()));
    ASSERT_TRUE(spinUntil([&] { return server.requests("/v1beta/models").size() == 1; }));
    spinUntil([] { return false; }, 100); // some bytes arrive
    EXPECT_FALSE(check.done());
    clock.advance(std::chrono::seconds(20));
    EXPECT_EQ(check.result(), GeminiClient::KeyCheck::unreachable());

    // Each candidate has its own deadline; the next one is still asked.
    const QByteArray first = "/v1beta/models/slow-model";
    const QByteArray second = "/v1beta/models/quick-model";
    server.enqueue(first, trickling());
    server.enqueue(second, Answer::json(200, "{}"));
    Running lookup(client->resolveAvailableModel(
        { QStringLiteral("slow-model"), QStringLiteral("quick-model") }, server.endpoint()));
    ASSERT_TRUE(spinUntil([&] { return server.requests(first).size() == 1; }));
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(lookup.done());
    clock.advance(std::chrono::seconds(16));
    EXPECT_EQ(lookup.result(), std::optional(QStringLiteral("quick-model")));
}

TEST_F(GeminiFixture, QuotaPauseIsWaitedOutOnceAndEveryAnswerIsBroadcast)
{
    LimitListener listener;
    auto ledger = std::make_shared<SendLedger>();
    const QByteArray body
        = R"({"error":{"details":[{"retryDelay":"7s","quotaValue":"250"}],"message":"FreeTier"}})";
    server.enqueue(kGenerate, Answer::json(429, body));
    server.enqueue(kGenerate, Answer::json(429, body));

    Running task(client->cleanup(
        QStringLiteral("hi"), kModel, server.endpoint(), 30, { SendScope(ledger), {} }));
    ASSERT_TRUE(spinUntil([&] { return listener.limits.size() == 1; }));
    EXPECT_EQ(listener.limits[0], (GeminiLimit { GeminiLimit::Kind::perMinute, true, 250, 7.0 }));
    // Only the quota wait sleeps now; the first exchange's deadline is gone.
    ASSERT_TRUE(spinUntil([&] { return clock.pendingSleepers() == 1; }));
    clock.advance(std::chrono::milliseconds(6999));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(server.requests(kGenerate).size(), 1);
    clock.advance(std::chrono::milliseconds(1));

    auto result = task.result();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error, TranscriptionError::rateLimitedTransient());
    EXPECT_EQ(server.requests(kGenerate).size(), 2) << "the second 429 is not waited out";
    EXPECT_EQ(listener.limits.size(), 2u);
    const auto items = ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].times, 2);
    EXPECT_EQ(items[0].kind, SentItem::Kind::text);
    EXPECT_EQ(items[0].host, QStringLiteral("127.0.0.1"));
}

struct QuotaWaitCase
{
    const char* name;
    QByteArray retryAfter;
    bool waits;
};

class GeminiQuotaWait : public GeminiFixture, public ::testing::WithParamInterface<QuotaWaitCase>
{
};

TEST_P(GeminiQuotaWait, WaitsOnlyForADelayOfZeroToEightSeconds)
{
    const QuotaWaitCase& c = GetParam();
    Answer quota = Answer::json(429, "{}");
    quota.headers.append({ "Retry-After", c.retryAfter });
    server.enqueue(kGenerate, quota);
    server.enqueue(kGenerate, Answer::json(200, generateAnswer(QStringLiteral("done"))));
    LimitListener listener;
    Running task(client->cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30));
    if (c.waits) {
        // Once the 429 is read, the only sleeper left is the quota wait.
        ASSERT_TRUE(
            spinUntil([&] { return listener.limits.size() == 1 && clock.pendingSleepers() == 1; }));
        clock.advanceToNextSleeper();
    }
    auto result = task.result();
    if (c.waits) {
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, QStringLiteral("done"));
        EXPECT_EQ(server.requests().size(), 2);
    } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().error, TranscriptionError::rateLimitedTransient());
        EXPECT_EQ(server.requests().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(RetryAfter, GeminiQuotaWait,
    ::testing::Values(QuotaWaitCase { "thirty", "30", false }, QuotaWaitCase { "eight", "8", true },
        QuotaWaitCase { "zero", "0", true }, QuotaWaitCase { "fraction", "2.5", true },
        QuotaWaitCase { "negative", "-1", false },
        QuotaWaitCase { "date", "Wed, 21 Oct 2015 07:28:00 GMT", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeminiFixture, CallerBuiltBodyNeverWaitsOutAQuotaPause)
{
    LimitListener listener;
    server.enqueue(kGenerate, Answer::json(429, R"({"retryDelay": "7s"})"));
    auto result = Running(client->ask(QJsonObject { { QStringLiteral("contents"), QJsonArray {} } },
                              kModel, server.endpoint(), 30))
                      .result();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error, TranscriptionError::rateLimitedTransient());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(listener.limits.size(), 1u);
}

TEST_F(GeminiFixture, CancellingTheQuotaWaitSendsNothingMore)
{
    server.enqueue(kGenerate, Answer::json(429, R"({"retryDelay": "5s"})"));
    server.enqueue(kGenerate, Answer::json(200, generateAnswer(QStringLiteral("late"))));
    CancelToken cancel;
    LimitListener listener;
    Running task(
        client->cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30, { {}, cancel }));
    ASSERT_TRUE(
        spinUntil([&] { return listener.limits.size() == 1 && clock.pendingSleepers() == 1; }));
    cancel.cancel();
    auto result = task.result();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancelled());
    clock.advance(std::chrono::seconds(10));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(server.requests().size(), 1);
}

// Qt sends a request's head and body in pieces; with Nagle's algorithm on, every piece after
// the first waits for the server's delayed acknowledgement (about 40 ms on this machine's
// loopback, a round trip on a real link).
TEST_F(GeminiFixture, EveryConnectionToTheServerSendsWithoutWaitingForAcknowledgements)
{
    const quint16 port = quint16(server.endpoint().port());
    ASSERT_TRUE(lowDelayOfSocketsTo(port).empty());
    server.enqueue(kInteractions, Answer::json(200, interactionAnswer(QStringLiteral("hi"))));
    server.enqueue(kInteractions, Answer::json(200, interactionAnswer(QStringLiteral("hi"))));

    server.enqueue("/", Answer::json(200, QByteArray()));
    client->warmUp(server.endpoint());
    // The warmed connection is the one the first upload takes.
    EXPECT_TRUE(
        spinUntil([&] { return lowDelayOfSocketsTo(port) == std::vector<bool> { true }; }, 10000));

    // Audio of a few seconds: many pieces.
    const QByteArray audio(200 * 1024, '\x5a');
    for (int round = 0; round < 2; ++round) {
        auto text = Running(client->transcribeInteraction(audio, QStringLiteral("audio/flac"),
                                QStringLiteral("gemini-3.5-transcribe"), server.endpoint(),
                                GeminiClient::TranscriptionMode::verbatim, {}, 0, 30))
                        .result();
        ASSERT_TRUE(text);
        const std::vector<bool> sockets = lowDelayOfSocketsTo(port);
        ASSERT_FALSE(sockets.empty());
        EXPECT_EQ(std::count(sockets.begin(), sockets.end(), false), 0) << "round " << round;
    }
    EXPECT_EQ(server.requests(kInteractions).size(), 2);
}

TEST_F(GeminiFixture, TranscriptionBodyFollowsModeAndVocabulary)
{
    for (int i = 0; i < 3; ++i)
        server.enqueue(
            kInteractions, Answer::json(200, interactionAnswer(QStringLiteral(" hello "))));
    const QByteArray audio("\x01\x02\x03\x04", 4);
    auto verbatim = Running(client->transcribeInteraction(audio, QStringLiteral("audio/flac"),
                                QStringLiteral("gemini-3.5-transcribe"), server.endpoint(),
                                GeminiClient::TranscriptionMode::verbatim, {}, 0, 30))
                        .result();
    ASSERT_TRUE(verbatim);
    EXPECT_EQ(*verbatim, QStringLiteral(" hello ")) << "the transcript is not trimmed here";
    Running(client->transcribeInteraction(audio, QStringLiteral("audio/flac"),
                QStringLiteral("gemini-3.5-transcribe"), server.endpoint(),
                GeminiClient::TranscriptionMode::smart, {}, 0, 30))
        .result();
    auto ledger = std::make_shared<SendLedger>();
    ledger->setSources({ { QStringLiteral("Kubernetes"), QStringLiteral("window") } });
    const QStringList vocabulary { QStringLiteral("Lumavert"), QStringLiteral("Kubernetes"),
        QStringLiteral("Figma") };
    Running(
        client->transcribeInteraction(audio, QStringLiteral("audio/flac"),
            QStringLiteral("gemini-3.5-transcribe"), server.endpoint(),
            GeminiClient::TranscriptionMode::smart, vocabulary, 2, 30, { SendScope(ledger), {} }))
        .result();

    const auto requests = server.requests(kInteractions);
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject first = requests[0].json();
    EXPECT_EQ(first.keys(), (QStringList { QStringLiteral("input"), QStringLiteral("model") }));
    const QJsonObject input = first.value(QStringLiteral("input")).toArray().first().toObject();
    EXPECT_EQ(input.value(QStringLiteral("type")).toString(), QStringLiteral("audio"));
    EXPECT_EQ(input.value(QStringLiteral("mime_type")).toString(), QStringLiteral("audio/flac"));
    EXPECT_EQ(input.value(QStringLiteral("data")).toString(), QStringLiteral("AQIDBA=="));
    EXPECT_EQ(requests[1].json().value(QStringLiteral("generation_config")).toObject(),
        (QJsonObject { { QStringLiteral("transcription_config"),
            QJsonObject { { QStringLiteral("mode"), QStringLiteral("smart") } } } }));
    const QJsonObject config = requests[2]
                                   .json()
                                   .value(QStringLiteral("generation_config"))
                                   .toObject()
                                   .value(QStringLiteral("transcription_config"))
                                   .toObject();
    EXPECT_EQ(config.value(QStringLiteral("custom_vocabulary")).toArray(),
        QJsonArray::fromStringList(vocabulary));

    const auto items = ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, SentItem::Kind::audioUpload);
    EXPECT_EQ(items[0].purpose, QStringLiteral("transcribe"));
    EXPECT_EQ(items[0].vocabularyTerms, 1);
    EXPECT_EQ(items[0].windowNames, 2);
    EXPECT_EQ(
        items[0].hints, (QStringList { QStringLiteral("Kubernetes"), QStringLiteral("Figma") }));
    EXPECT_EQ(
        items[0].hintSources, (QStringList { QStringLiteral("window"), QStringLiteral("title") }));
}

TEST_F(GeminiFixture, KeyTravelsOnlyInItsHeaderAndModelIsOneEncodedSegment)
{
    LogCapture logs;
    server.enqueue("/v1beta/models/models%2Fodd%20name%3F:generateContent",
        Answer::json(403, errorBody(QStringLiteral("nope"))));
    server.enqueue(kInteractions, Answer::json(400, errorBody(QStringLiteral("rejected"))));
    server.enqueue(
        "/v1beta/models", Answer::json(401, errorBody(QStringLiteral("API key not valid"))));
    auto generated = Running(client->generateText(QStringLiteral("hi"),
                                 QStringLiteral("models/odd name?"), server.endpoint(), 30))
                         .result();
    ASSERT_FALSE(generated);
    EXPECT_EQ(generated.error().error,
        TranscriptionError::modelUnavailable(
            QStringLiteral("models/odd name?"), QStringLiteral("nope")));
    Running(client->transcribeInteraction("x", QStringLiteral("audio/flac"), QStringLiteral("m"),
                server.endpoint(), GeminiClient::TranscriptionMode::verbatim, {}, 0, 30))
        .result();
    EXPECT_EQ(Running(client->validateKey(server.endpoint())).result(),
        GeminiClient::KeyCheck::rejected(QStringLiteral("API key not valid")));
    client->warmUp(server.endpoint());
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 4; }));

    const auto requests = server.requests();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].header("x-goog-api-key"), kTestKey.toUtf8());
        EXPECT_FALSE(requests[i].header("cookie").size());
    }
    EXPECT_EQ(requests[2].query, QByteArray("pageSize=1"));
    EXPECT_EQ(requests[3].method, QByteArray("HEAD"));
    EXPECT_TRUE(requests[3].header("x-goog-api-key").isEmpty()) << "the warm-up carries no key";
    for (const auto& request : requests) {
        EXPECT_FALSE(request.path.contains("AIza"));
        EXPECT_FALSE(request.query.contains("AIza"));
    }
    EXPECT_EQ(server.allReceived().count(kTestKey.toUtf8()), 3);
    EXPECT_FALSE(logs.all().isEmpty()) << "the failures above are logged";
    EXPECT_FALSE(logs.all().contains(kTestKey));
}

TEST_F(GeminiFixture, KeyCheckVerdicts)
{
    struct Case
    {
        int status;
        QByteArray body;
        GeminiClient::KeyCheck expected;
    };
    const std::vector<Case> cases {
        { 200, R"({"models":[]})", GeminiClient::KeyCheck::valid() },
        { 404, "", GeminiClient::KeyCheck::rejected(std::nullopt) },
        { 429, errorBody(QStringLiteral("slow down")),
            GeminiClient::KeyCheck::rejected(QStringLiteral("slow down")) },
        { 503, errorBody(QStringLiteral("later")), GeminiClient::KeyCheck::unreachable() },
    };
    for (const Case& c : cases) {
        server.enqueue("/v1beta/models", Answer::json(c.status, c.body));
        EXPECT_EQ(Running(client->validateKey(server.endpoint())).result(), c.expected) << c.status;
    }
    EXPECT_EQ(Running(client->validateKey(QUrl(QStringLiteral("http://127.0.0.1:9/")))).result(),
        GeminiClient::KeyCheck::unreachable());
}

TEST_F(GeminiFixture, ModelLookupTakesTheFirstCandidateTheKeyMayUse)
{
    server.enqueue("/v1beta/models/gemini-a", Answer::json(404, ""));
    server.enqueue("/v1beta/models/gemini-b", Answer::json(200, "{}"));
    EXPECT_EQ(Running(client->resolveAvailableModel(
                          { QStringLiteral("gemini-a"), QStringLiteral("gemini-b"),
                              QStringLiteral("gemini-c") },
                          server.endpoint()))
                  .result(),
        QStringLiteral("gemini-b"));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(Running(client->resolveAvailableModel({}, server.endpoint())).result(), std::nullopt);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(GeminiClientBodies, ThinkingRuleImagesAndSystemInstruction)
{
    const std::vector<ModelImage> images { { "png", QStringLiteral("image/png") },
        { "jpg", QStringLiteral("image/jpeg") } };
    const QJsonObject withImages = GeminiClient::generateBody(QStringLiteral("describe"),
        QStringLiteral("gemini-3.5-flash"), std::nullopt, images, std::nullopt);
    const QJsonArray parts = withImages.value(QStringLiteral("contents"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QStringLiteral("parts"))
                                 .toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0]
                  .toObject()
                  .value(QStringLiteral("inline_data"))
                  .toObject()
                  .value(QStringLiteral("data"))
                  .toString(),
        QStringLiteral("cG5n"));
    EXPECT_EQ(parts[1]
                  .toObject()
                  .value(QStringLiteral("inline_data"))
                  .toObject()
                  .value(QStringLiteral("mime_type"))
                  .toString(),
        QStringLiteral("image/jpeg"));
    EXPECT_EQ(parts[2].toObject(),
        (QJsonObject { { QStringLiteral("text"), QStringLiteral("describe") } }));
    EXPECT_FALSE(withImages.contains(QStringLiteral("systemInstruction")));
    EXPECT_EQ(withImages.value(QStringLiteral("generationConfig")).toObject(),
        (QJsonObject { { QStringLiteral("temperature"), 0 },
            { QStringLiteral("thinkingConfig"),
                QJsonObject { { QStringLiteral("thinkingLevel"), QStringLiteral("low") } } } }));

    const QJsonObject older = GeminiClient::generateBody(QStringLiteral("t"),
        QStringLiteral("gemini-2.5-flash"), QStringLiteral("be brief"), {}, QStringLiteral("high"));
    EXPECT_EQ(older.value(QStringLiteral("generationConfig"))
                  .toObject()
                  .value(QStringLiteral("thinkingConfig"))
                  .toObject(),
        (QJsonObject { { QStringLiteral("thinkingBudget"), 0 } }));
    EXPECT_EQ(older.value(QStringLiteral("systemInstruction"))
                  .toObject()
                  .value(QStringLiteral("parts"))
                  .toArray()
                  .first()
                  .toObject()
                  .value(QStringLiteral("text"))
                  .toString(),
        QStringLiteral("be brief"));
    const QJsonObject high = GeminiClient::generateBody(
        QStringLiteral("t"), QStringLiteral("gemini-3.5-pro"), {}, {}, QStringLiteral("high"));
    EXPECT_EQ(high.value(QStringLiteral("generationConfig"))
                  .toObject()
                  .value(QStringLiteral("thinkingConfig"))
                  .toObject(),
        (QJsonObject { { QStringLiteral("thinkingLevel"), QStringLiteral("high") } }));
}

TEST(GeminiClientParsing, GenerateContentAnswers)
{
    using E = TranscriptionError;
    struct Case
    {
        QByteArray body;
        tl::expected<QString, E> expected;
    };
    const std::vector<Case> cases {
        { "not json", tl::make_unexpected(E::network(QStringLiteral("unparseable_response"))) },
        { "[1]", tl::make_unexpected(E::network(QStringLiteral("unparseable_response"))) },
        { R"({"promptFeedback":{"blockReason":null},"candidates":[{"content":{"parts":[{"text":"x"}]}}]})",
            tl::make_unexpected(E::safetyBlocked()) },
        { R"({"candidates":[]})",
            tl::make_unexpected(E::network(QStringLiteral("no_candidates"))) },
        { R"({"candidates":"x"})",
            tl::make_unexpected(E::network(QStringLiteral("no_candidates"))) },
        { R"({"candidates":[{"finishReason":"SAFETY"}]})",
            tl::make_unexpected(E::safetyBlocked()) },
        { R"({"candidates":[{"finishReason":"RECITATION"}]})", QString() },
        { R"({"candidates":[{"content":{"parts":[{"text":"a"},{"inline":1},{"text":"b"}]}}]})",
            QStringLiteral("ab") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeminiClient::parseText(c.body), c.expected) << c.body.constData();
    EXPECT_EQ(GeminiClient::finishReason(
                  generateAnswer(QStringLiteral("x"), QStringLiteral("MAX_TOKENS"))),
        QStringLiteral("MAX_TOKENS"));
    EXPECT_EQ(GeminiClient::finishReason("{}"), std::nullopt);
}

TEST(GeminiClientParsing, InteractionAnswers)
{
    using E = TranscriptionError;
    struct Case
    {
        QByteArray body;
        tl::expected<QString, E> expected;
    };
    const std::vector<Case> cases {
        { R"({"status":"failed","error":{"message":"Blocked by SAFETY filters"}})",
            tl::make_unexpected(E::safetyBlocked()) },
        { R"({"status":"error","error":{"message":"internal"}})",
            tl::make_unexpected(E::network(QStringLiteral("interaction_failed"))) },
        { R"({"steps":[]})",
            tl::make_unexpected(E::network(QStringLiteral("interaction_status_missing"))) },
        { R"({"status":"in_progress"})",
            tl::make_unexpected(E::network(QStringLiteral("interaction_status_in_progress"))) },
        { R"({"status":"completed","steps":[{"type":"thought","content":[{"type":"text","text":"no"}]}]})",
            QString() },
        { R"({"status":"completed","steps":[{"type":"model_output","content":[{"type":"text","text":"one "}]},)"
          R"({"type":"model_output"},{"type":"model_output","content":[{"type":"audio","text":"x"},{"type":"text","text":"two"}]}]})",
            QStringLiteral("one two") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeminiClient::parseInteraction(c.body), c.expected) << c.body.constData();
}

TEST(GeminiClientParsing, QuotaMarkers)
{
    struct Case
    {
        QByteArray body;
        QByteArray retryAfter;
        std::optional<double> delay;
    };
    const std::vector<Case> cases {
        { "", "30", 30.0 },
        { "", "1.5", 1.5 },
        { "", " 3", std::nullopt },
        { R"({"retryDelay": "7s"})", "", 7.0 },
        { R"({"retryDelay":"0.25s"})", "Tue, 01 Jan 2030 00:00:00 GMT", 0.25 },
        { R"({"retryDelay":"1.2.3s"})", "", std::nullopt },
        { QByteArray("\xff\"retryDelay\":\"7s\"", 17), "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeminiClient::retryDelay(c.body, c.retryAfter), c.delay)
            << c.body.constData() << c.retryAfter.constData();
    EXPECT_TRUE(GeminiClient::isSpendCap("The Spend Cap was reached"));
    EXPECT_FALSE(GeminiClient::isSpendCap(QByteArray("\xc3 spending cap", 15)));
    EXPECT_TRUE(GeminiClient::isPerDayQuota(R"("quotaId" : "RequestsPerDayPerProject")"));
    EXPECT_FALSE(GeminiClient::isPerDayQuota(R"("quotaId":"RequestsPerMinute" PerDay)"));
}

TEST_F(GeminiFixture, GeneratedTextReportsACutOffAndIsRecordedWithItsContext)
{
    server.enqueue(kGenerate,
        Answer::json(
            200, generateAnswer(QStringLiteral("partial answer"), QStringLiteral("MAX_TOKENS"))));
    auto ledger = std::make_shared<SendLedger>();
    SendContext context(QStringLiteral("ask"));
    context.textWords = 4;
    auto result = Running(client->generateText(QStringLiteral("explain"), kModel, server.endpoint(),
                              30, QStringLiteral("be brief"), {}, std::nullopt,
                              GeminiClient::Call(SendScope(ledger, context))))
                      .result();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (GeminiClient::Generated { QStringLiteral("partial answer"), true }));
    const auto items = ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].purpose, QStringLiteral("ask"));
    EXPECT_EQ(items[0].textWords, 4);
    EXPECT_EQ(items[0].model, kModel);
}

TEST_F(GeminiFixture, ReleasingTheClientEndsItsRequestsAsCancelled)
{
    Answer never = Answer::json(200, generateAnswer(QStringLiteral("late")));
    never.delayMs = 60000;
    server.enqueue(kGenerate, never);
    Running task(client->cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30));
    ASSERT_TRUE(spinUntil([&] { return server.requests(kGenerate).size() == 1; }));
    client.reset();
    auto result = task.result();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancelled());
}

namespace lumavert {
namespace {

// A server that hands back everything it was sent, the key header included: no answer, no
// error text and no log line (developer logging on) carries the key on.
TEST(GeminiClientEcho, NoTextFromTheNetworkCarriesTheKey)
{
    const QString key = QStringLiteral("AIzaEcho-7f3c9d-DISTINCTIVE-key-XYZ");
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeClock clock;
    FakeGeminiServer server;
    GeminiClient client([key] { return std::optional(SecretBytes::fromUtf16(key)); }, clock);
    test::LogCapture log;
    Log::setRevealPrivate(true);

    struct Case
    {
        const char* label;
        int status;
        std::function<QString()> call; // every text the call hands back
    };
    const auto errorText = [](const auto& result) {
        if (result || !result.error().error)
            return QStringLiteral("<no error>");
        const TranscriptionError& e = *result.error().error;
        return e.message() + QLatin1Char('|') + e.detail().value_or(QString());
    };
    const QByteArray audio("fLaC");
    const std::vector<Case> cases {
        { "bad request", 400,
            [&] {
                return errorText(test::Running(
                    client.cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30))
                                     .result());
            } },
        { "model refused", 403,
            [&] {
                return errorText(test::Running(
                    client.generateText(QStringLiteral("hi"), kModel, server.endpoint(), 30))
                                     .result());
            } },
        { "other status", 418,
            [&] {
                return errorText(test::Running(
                    client.cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30))
                                     .result());
            } },
        { "interaction status", 200,
            [&] {
                return errorText(test::Running(
                    client.transcribeInteraction(audio, QStringLiteral("audio/flac"), kModel,
                        server.endpoint(), GeminiClient::TranscriptionMode::verbatim, {}, 0, 30))
                                     .result());
            } },
        { "key check", 400,
            [&] {
                const auto check = test::Running(client.validateKey(server.endpoint())).result();
                return check.message.value_or(QStringLiteral("<no message>"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.setEcho(c.status);
        const QString text = c.call();
        EXPECT_FALSE(text.contains(key)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<redacted>"))) << text.toStdString();
    }
    Log::setRevealPrivate(false);
    // The echo did carry it, and the log was not silent.
    EXPECT_TRUE(server.allReceived().contains(key.toUtf8()));
    EXPECT_TRUE(log.all().contains(QStringLiteral("<redacted>")));
    EXPECT_FALSE(log.all().contains(key)) << log.all().toStdString();
}

// A key too short to be valid, handed back bare (no header name beside it) in the server's own
// words: taken out of every text that is logged, stored or returned; the rest still reads.
TEST(GeminiClientEcho, AShortKeyHandedBackBareIsTakenOutOfEveryText)
{
    const QString key = QStringLiteral("Zq7Jx");
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeClock clock;
    FakeGeminiServer server;
    GeminiClient client([key] { return std::optional(SecretBytes::fromUtf16(key)); }, clock);
    test::LogCapture log;
    Log::setRevealPrivate(true);

    const auto errorText = [](const auto& result) {
        if (result || !result.error().error)
            return QStringLiteral("<no error>");
        const TranscriptionError& e = *result.error().error;
        return e.message() + QLatin1Char('|') + e.detail().value_or(QString());
    };
    const QString said
        = QStringLiteral("API key not valid: %1. Please pass a valid API key.").arg(key);
    struct Case
    {
        const char* label;
        QByteArray path;
        int status;
        QByteArray body;
        std::function<QString()> call;
    };
    const std::vector<Case> cases {
        { "bad request", kGenerate, 400, errorBody(said),
            [&] {
                return errorText(test::Running(
                    client.cleanup(QStringLiteral("hi"), kModel, server.endpoint(), 30))
                                     .result());
            } },
        { "model refused", kGenerate, 403, errorBody(said),
            [&] {
                return errorText(test::Running(
                    client.generateText(QStringLiteral("hi"), kModel, server.endpoint(), 30))
                                     .result());
            } },
        { "interaction status", kInteractions, 200,
            QJsonDocument(QJsonObject { { QStringLiteral("status"), key } })
                .toJson(QJsonDocument::Compact),
            [&] {
                return errorText(test::Running(
                    client.transcribeInteraction("fLaC", QStringLiteral("audio/flac"), kModel,
                        server.endpoint(), GeminiClient::TranscriptionMode::verbatim, {}, 0, 30))
                                     .result());
            } },
        { "key check", "/v1beta/models", 400, errorBody(said),
            [&] {
                const auto check = test::Running(client.validateKey(server.endpoint())).result();
                return check.message.value_or(QStringLiteral("<no message>"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.enqueue(c.path, Answer::json(c.status, c.body));
        const QString text = c.call();
        EXPECT_FALSE(text.contains(key)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<redacted>"))) << text.toStdString();
        if (c.body.startsWith("{\"error\"")) {
            EXPECT_TRUE(text.contains(QStringLiteral("Please pass a valid API key.")))
                << text.toStdString();
        }
    }
    Log::setRevealPrivate(false);
    EXPECT_FALSE(log.all().contains(key)) << log.all().toStdString();
}

} // namespace
} // namespace lumavert
