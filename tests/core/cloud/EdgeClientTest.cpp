#include "core/cloud/EdgeClient.h"

#include "core/history/SendLedger.h"
#include "tests/core/cloud/EdgeTestSupport.h"
#include "tests/support/ClientSockets.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

using Answer = FakeHttpServer::Answer;

ImproveBody plainBody()
{
    ImproveBody body;
    body.text = QStringLiteral("t");
    body.action = QStringLiteral("rewrite");
    return body;
}

QJsonObject accountData(const QString& hashedID)
{
    return { { QStringLiteral("user"),
        QJsonObject { { QStringLiteral("hashed_id"), hashedID } } } };
}

// ---- the envelope ---------------------------------------------------------------------------

struct EnvelopeCase
{
    const char* name;
    int status;
    std::optional<QJsonObject> answer;
    tl::expected<QJsonObject, EdgeError> expected;
};

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase>
{
};

TEST_P(EnvelopeTest, UnwrapsOrFails)
{
    const EnvelopeCase& c = GetParam();
    EXPECT_EQ(EdgeClient::unwrapEnvelope(c.status, c.answer), c.expected) << c.name;
}

const QJsonObject kData { { QStringLiteral("result"), QStringLiteral("ok") } };
const QJsonObject kFailed { { QStringLiteral("success"), false },
    { QStringLiteral("error"),
        QJsonObject { { QStringLiteral("message"), QStringLiteral("quota gone") } } } };

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeTest,
    ::testing::Values(EnvelopeCase { "2xx without JSON", 204, std::nullopt, QJsonObject() },
        EnvelopeCase { "data object", 200,
            QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), kData } },
            kData },
        EnvelopeCase { "no data member gives the whole answer", 200, kData, kData },
        EnvelopeCase { "success false under 2xx", 201, kFailed,
            tl::make_unexpected(EdgeError::server(201, QStringLiteral("quota gone"))) },
        EnvelopeCase {
            "401 without a body", 401, std::nullopt, tl::make_unexpected(EdgeError::signedOut()) },
        EnvelopeCase { "401 account deleted", 401,
            QJsonObject { { QStringLiteral("error"),
                QJsonObject { { QStringLiteral("code"), QStringLiteral("account_deleted") } } } },
            tl::make_unexpected(EdgeError::accountDeleted()) },
        EnvelopeCase { "401 another code", 401,
            QJsonObject { { QStringLiteral("error"),
                QJsonObject { { QStringLiteral("code"), QStringLiteral("expired") } } } },
            tl::make_unexpected(EdgeError::signedOut()) },
        EnvelopeCase { "500 with a message", 500, kFailed,
            tl::make_unexpected(EdgeError::server(500, QStringLiteral("quota gone"))) },
        EnvelopeCase { "error message not a text", 503,
            QJsonObject {
                { QStringLiteral("error"), QJsonObject { { QStringLiteral("message"), 7 } } } },
            tl::make_unexpected(EdgeError::server(503)) },
        EnvelopeCase { "status 0", 0, std::nullopt, tl::make_unexpected(EdgeError::server(0)) }));

// ---- identity headers and the multipart form ------------------------------------------------

QByteArray headerOf(const EdgeClient::Identity& identity, const QByteArray& name)
{
    for (const auto& [key, value] : identity) {
        if (key == name)
            return value;
    }
    return "<absent>";
}

TEST(EdgeIdentityTest, CutsLongValuesByCharactersAndFallsBackToEnglish)
{
    const QString version = QString(40, QLatin1Char('9'));
    // 130 user-perceived characters, each two code units.
    QString bundle;
    for (int i = 0; i < 130; ++i)
        bundle += QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString build = QString(300, QLatin1Char('7'));
    const auto identity = EdgeClient::identityHeaders(
        bundle, version, build, QTimeZone("Europe/Berlin"), QLocale::c());

    ASSERT_EQ(identity.size(), 6);
    EXPECT_EQ(headerOf(identity, "platform"), "MAC");
    EXPECT_EQ(QString::fromUtf8(headerOf(identity, "bundleid")).size(), 256);
    EXPECT_EQ(headerOf(identity, "appversion"), QByteArray(32, '9'));
    EXPECT_EQ(headerOf(identity, "appbuild"), build.toUtf8());
    EXPECT_EQ(headerOf(identity, "timezone"), "Europe/Berlin");
    EXPECT_EQ(headerOf(identity, "applanguage"), "en");
    EXPECT_EQ(headerOf(EdgeClient::identityHeaders({}, {}, {}, QTimeZone::utc(),
                           QLocale(QLocale::German, QLocale::Austria)),
                  "applanguage"),
        "de");
}

TEST(EdgeFormTest, WritesOnePartByteForByte)
{
    QByteArray body;
    const QByteArray audio("\x00\x01\r\n\xff", 5);
    EdgeClient::appendFormPart(QStringLiteral("audio"), audio, QStringLiteral("voice.flac"),
        QStringLiteral("audio/flac"), body, QStringLiteral("B"));
    EdgeClient::appendFormPart(
        QStringLiteral("locale"), "en", std::nullopt, std::nullopt, body, QStringLiteral("B"));
    EXPECT_EQ(body,
        QByteArray(
            "--B\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"voice.flac\"\r\n"
            "Content-Type: audio/flac\r\n\r\n")
            + audio + "\r\n--B\r\nContent-Disposition: form-data; name=\"locale\"\r\n\r\nen\r\n");

    const QString boundary = EdgeClient::newBoundary();
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^lumavert-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(boundary)
                    .hasMatch())
        << boundary.toStdString();
    EXPECT_NE(boundary, EdgeClient::newBoundary());
}

// ---- endpoints ------------------------------------------------------------------------------

using EdgeClientTest = EdgeFixture;

TEST_F(EdgeClientTest, SignInStoresTokensTellsTheDeviceAndLoadsTheAccount)
{
    QJsonObject tokens = FakeEdgeServer::tokens(kAccess, kRefresh, QStringLiteral("user-1"));
    tokens.insert(QStringLiteral("access_token_expires_at_stamp"), 1893456000.5);
    tokens.insert(QStringLiteral("email"), QStringLiteral("ada@example.org"));
    server.enqueue(FakeEdgeServer::signInPath, FakeEdgeServer::ok(tokens));
    server.enqueue(FakeEdgeServer::startupPath, FakeEdgeServer::refusal(500));
    server.enqueue(
        FakeEdgeServer::loadPath, FakeEdgeServer::ok(accountData(QStringLiteral("hashed-9"))));
    EdgeClient& edge = makeClient();
    ASSERT_FALSE(edge.isSignedIn());

    const auto status = Running(edge.signIn(kFirebaseToken)).result();

    ASSERT_TRUE(status) << ::testing::PrintToString(status.error());
    EXPECT_EQ(
        *status, (AccountStatus { QStringLiteral("hashed-9"), QStringLiteral("ada@example.org") }));
    EXPECT_TRUE(edge.isSignedIn());
    EXPECT_EQ(edge.email(), QStringLiteral("ada@example.org"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, FakeEdgeServer::signInPath);
    EXPECT_EQ(requests[0].json(),
        (QJsonObject { { QStringLiteral("firebase_id_token"), kFirebaseToken },
            { QStringLiteral("surface"), QStringLiteral("mac") } }));
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].path, FakeEdgeServer::startupPath);
    EXPECT_EQ(FakeEdgeServer::bearer(requests[1]), kAccess);
    EXPECT_TRUE(requests[1].json().value(QStringLiteral("timezone")).isString());
    EXPECT_EQ(requests[2].path, FakeEdgeServer::loadPath);
    EXPECT_EQ(requests[2].body, "{}");
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("platform"), "MAC");
        EXPECT_EQ(request.header("appversion"), "1.4.0");
        EXPECT_EQ(request.header("appbuild"), "812");
    }

    const auto stored = store->load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userID, QStringLiteral("user-1"));
    EXPECT_EQ(stored->access, kAccess);
    EXPECT_EQ(stored->refresh, kRefresh);
    EXPECT_EQ(stored->accessExpires, QDateTime::fromMSecsSinceEpoch(1893456000500LL, Qt::UTC));
    // A restarted client starts signed in from the keyring.
    EXPECT_TRUE(makeClient().isSignedIn());
}

TEST_F(EdgeClientTest, SignInAnswerWithoutTheTokensStoresNothing)
{
    // The expiry as text is merely ignored; a missing user id is not.
    QJsonObject tokens = FakeEdgeServer::tokens(kAccess, kRefresh);
    tokens.insert(QStringLiteral("access_token_expires_at_stamp"), QStringLiteral("soon"));
    server.enqueue(FakeEdgeServer::signInPath, FakeEdgeServer::ok(tokens));
    EdgeClient& edge = makeClient();

    const auto status = Running(edge.signIn(kFirebaseToken)).result();

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), EdgeError::server(200, QStringLiteral("sign-in answer")));
    EXPECT_FALSE(edge.isSignedIn());
    EXPECT_EQ(store->load(), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(EdgeClientTest, SignInWithATextExpirySignsInWithoutOne)
{
    QJsonObject tokens = FakeEdgeServer::tokens(kAccess, kRefresh, QStringLiteral("user-1"));
    tokens.insert(QStringLiteral("access_token_expires_at_stamp"), QStringLiteral("1893456000"));
    server.enqueue(FakeEdgeServer::signInPath, FakeEdgeServer::ok(tokens));
    server.enqueue(FakeEdgeServer::startupPath, FakeEdgeServer::ok());
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::ok());
    EdgeClient& edge = makeClient();

    const auto status = Running(edge.signIn(kFirebaseToken)).result();

    ASSERT_TRUE(status);
    EXPECT_EQ(status->userID, QStringLiteral("user-1"));
    ASSERT_TRUE(store->load());
    EXPECT_EQ(store->load()->accessExpires, std::nullopt);
}

TEST_F(EdgeClientTest, SignInWhoseLoadFailsStaysSignedIn)
{
    server.enqueue(FakeEdgeServer::signInPath,
        FakeEdgeServer::ok(FakeEdgeServer::tokens(kAccess, kRefresh, QStringLiteral("user-1"))));
    server.enqueue(FakeEdgeServer::startupPath, Answer::truncated());
    server.enqueue(FakeEdgeServer::loadPath, Answer::truncated());
    EdgeClient& edge = makeClient();

    const auto status = Running(edge.signIn(kFirebaseToken)).result();

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), EdgeError::offline());
    EXPECT_TRUE(edge.isSignedIn());
    EXPECT_TRUE(store->load());
}

TEST_F(EdgeClientTest, RefusedSignInStoresNothing)
{
    server.enqueue(FakeEdgeServer::signInPath,
        FakeEdgeServer::refusal(401, QStringLiteral("account_deleted")));
    EdgeClient& edge = makeClient();
    const auto status = Running(edge.signIn(kFirebaseToken)).result();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), EdgeError::accountDeleted());
    EXPECT_FALSE(edge.isSignedIn());
    EXPECT_TRUE(keyring->items().isEmpty());
}

TEST_F(EdgeClientTest, AuthorizedCallsWhileSignedOutSendNothing)
{
    EdgeClient& edge = makeClient();
    EXPECT_EQ(Running(edge.loadAccount()).result().error(), EdgeError::signedOut());
    EXPECT_EQ(Running(edge.deleteAccount()).result().error(), EdgeError::signedOut());
    EXPECT_EQ(Running(edge.improve(plainBody())).result().error(), EdgeError::signedOut());
    EXPECT_EQ(Running(edge.speak("x", QStringLiteral("audio/flac"), {})).result().error(),
        EdgeError::signedOut());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(EdgeClientTest, LoadKeepsTheHeldUserWhenTheAnswerNamesNone)
{
    server.enqueue(FakeEdgeServer::loadPath, Answer::raw(200, "<html>gateway</html>"));
    server.enqueue(FakeEdgeServer::loadPath,
        FakeEdgeServer::ok(
            { { QStringLiteral("user"), QJsonObject { { QStringLiteral("hashed_id"), 12 } } } }));
    EdgeClient& edge = signedInClient();
    const AccountStatus held { QStringLiteral("user-1"), QStringLiteral("ada@example.org") };
    EXPECT_EQ(Running(edge.loadAccount()).result(), held);
    EXPECT_EQ(Running(edge.loadAccount()).result(), held);
}

TEST_F(EdgeClientTest, SignOutTellsTheServerAndForgetsTokensWhateverItSays)
{
    server.enqueue(FakeEdgeServer::logoutPath, FakeEdgeServer::refusal(500));
    EdgeClient& edge = signedInClient();
    finish(edge.signOut());
    EXPECT_FALSE(edge.isSignedIn());
    EXPECT_TRUE(keyring->items().isEmpty());
    const auto logout = server.requests(FakeEdgeServer::logoutPath);
    ASSERT_EQ(logout.size(), 1);
    EXPECT_EQ(logout[0].json(), (QJsonObject { { QStringLiteral("refresh_token"), kRefresh } }));
    EXPECT_FALSE(logout[0].hasHeader("Authorization"));
}

TEST_F(EdgeClientTest, SignOutWhileSignedOutSendsNothingAndStillClearsTheStore)
{
    EdgeClient& edge = makeClient();
    // Written behind the client's back, as another instance would.
    store->save(signedInPair());
    finish(edge.signOut());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(store->load(), std::nullopt);
}

TEST_F(EdgeClientTest, DeletionSignsOutOnlyWhenTheServerAccepts)
{
    server.enqueue(
        FakeEdgeServer::accountPath, FakeEdgeServer::refusal(500, {}, QStringLiteral("later")));
    server.enqueue(FakeEdgeServer::accountPath, FakeEdgeServer::ok());
    EdgeClient& edge = signedInClient();

    EXPECT_EQ(Running(edge.deleteAccount()).result().error(),
        EdgeError::server(500, QStringLiteral("later")));
    EXPECT_TRUE(edge.isSignedIn());
    EXPECT_TRUE(store->load());

    EXPECT_TRUE(Running(edge.deleteAccount()).result());
    EXPECT_FALSE(edge.isSignedIn());
    EXPECT_EQ(store->load(), std::nullopt);
    const auto deletes = server.requests(FakeEdgeServer::accountPath);
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[1].method, "DELETE");
    EXPECT_FALSE(deletes[1].hasHeader("Content-Type"));
    EXPECT_TRUE(deletes[1].body.isEmpty());
}

TEST_F(EdgeClientTest, ImproveSendsTheBodyAndTrimsTheResult)
{
    server.enqueue(FakeEdgeServer::improvePath,
        FakeEdgeServer::ok({ { QStringLiteral("result"), QStringLiteral(" Better text.\n") },
            { QStringLiteral("engine"), QStringLiteral("e7") } }));
    server.enqueue(FakeEdgeServer::improvePath,
        FakeEdgeServer::ok({ { QStringLiteral("result"), QStringLiteral(" \n\t ") } }));
    EdgeClient& edge = signedInClient();
    ImproveBody body;
    body.text = QStringLiteral("text");
    body.action = QStringLiteral("change_tone");
    body.p1 = QStringLiteral("warm");
    body.p2 = QStringLiteral("more");
    body.skipped = QStringList { QStringLiteral("v1") };

    EXPECT_EQ(Running(edge.improve(body)).result(),
        (ImproveResult { QStringLiteral("Better text."), QStringLiteral("e7") }));
    EXPECT_EQ(Running(edge.improve(body)).result().error(),
        EdgeError::server(200, QStringLiteral("empty")));

    const auto sent = server.requests(FakeEdgeServer::improvePath).value(0);
    EXPECT_EQ(FakeEdgeServer::bearer(sent), kAccess);
    EXPECT_EQ(sent.json(),
        (QJsonObject { { QStringLiteral("text"), QStringLiteral("text") },
            { QStringLiteral("action"), QStringLiteral("change_tone") },
            { QStringLiteral("p1"), QStringLiteral("warm") },
            { QStringLiteral("p2"), QStringLiteral("more") },
            { QStringLiteral("engine"), QStringLiteral("next") },
            { QStringLiteral("skipped"), QJsonArray { QStringLiteral("v1") } } }));
    EXPECT_FALSE(sent.body.contains("null"));
}

TEST_F(EdgeClientTest, SpeakSendsAudioFirstThenTheFilledFieldsInNameOrder)
{
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::ok({ { QStringLiteral("text"), QStringLiteral(" hi ") } }));
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::ok({ { QStringLiteral("intent"), QStringLiteral("edit") },
            { QStringLiteral("text"), QStringLiteral("a") },
            { QStringLiteral("spoken"), QStringLiteral("b") } }));
    EdgeClient& edge = signedInClient();
    const QMap<QString, QString> fields { { QStringLiteral("b"), QStringLiteral("2") },
        { QStringLiteral("a"), QStringLiteral("1") }, { QStringLiteral("empty"), QString() } };

    EXPECT_EQ(Running(edge.speak("FLACDATA", QStringLiteral("AUDIO/FLAC"), fields)).result(),
        (SpeakResult { QStringLiteral("insert"), QStringLiteral(" hi "), QString() }));
    EXPECT_EQ(Running(edge.speak("FLACDATA", QStringLiteral("audio/flac"), {})).result(),
        (SpeakResult { QStringLiteral("edit"), QStringLiteral("a"), QStringLiteral("b") }));

    const auto sent = server.requests(FakeEdgeServer::speakPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(
        sent[0].header("Content-Type").startsWith("multipart/form-data; boundary=lumavert-"));
    const auto parts = FakeEdgeServer::parts(sent[0]);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, "audio");
    EXPECT_EQ(parts[0].fileName, "voice.wav");
    EXPECT_EQ(parts[0].contentType, "AUDIO/FLAC");
    EXPECT_EQ(parts[0].bytes, "FLACDATA");
    EXPECT_EQ(parts[1].name, "a");
    EXPECT_EQ(parts[1].bytes, "1");
    EXPECT_EQ(parts[2].name, "b");
    EXPECT_EQ(FakeEdgeServer::parts(sent[1]).value(0).fileName, "voice.flac");
    EXPECT_NE(sent[0].header("Content-Type"), sent[1].header("Content-Type"));
    EXPECT_TRUE(sent[0].body.endsWith("--\r\n"));
    // The audio's pieces leave without waiting for the server's acknowledgements.
    const std::vector<bool> sockets = lowDelayOfSocketsTo(quint16(server.endpoint().port()));
    EXPECT_FALSE(sockets.empty());
    EXPECT_EQ(std::count(sockets.begin(), sockets.end(), false), 0);
}

struct StatusCase
{
    const char* name;
    Answer answer;
    EdgeError expected;
};

class EdgeStatusTest : public EdgeFixture, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(EdgeStatusTest, AuthorizedRequestFailsAsTheAnswerSays)
{
    server.enqueue(FakeEdgeServer::improvePath, GetParam().answer);
    EdgeClient& edge = signedInClient();
    const auto result = Running(edge.improve(plainBody())).result();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), GetParam().expected);
    EXPECT_TRUE(edge.isSignedIn());
    EXPECT_TRUE(server.requests(FakeEdgeServer::refreshPath).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeStatusTest,
    ::testing::Values(
        StatusCase { "bad request", FakeEdgeServer::refusal(400, {}, QStringLiteral("bad field")),
            EdgeError::server(400, QStringLiteral("bad field")) },
        StatusCase { "busy", FakeEdgeServer::refusal(429), EdgeError::server(429) },
        StatusCase {
            "gateway", Answer::raw(502, "<html>Bad gateway</html>"), EdgeError::server(502) },
        StatusCase { "server error", FakeEdgeServer::refusal(500, {}, QStringLiteral("boom")),
            EdgeError::server(500, QStringLiteral("boom")) },
        StatusCase { "success false", FakeEdgeServer::refusal(200, {}, QStringLiteral("nope")),
            EdgeError::server(200, QStringLiteral("nope")) },
        StatusCase { "garbage under 200", Answer::raw(200, "\x01\x02garbage"),
            EdgeError::server(200, QStringLiteral("empty")) },
        StatusCase { "array under 200", Answer::raw(200, "[1,2]", "application/json"),
            EdgeError::server(200, QStringLiteral("empty")) },
        StatusCase { "redirect", Answer { 302, { { "Location", "http://127.0.0.1:1/" } }, {} },
            EdgeError::server(302) },
        StatusCase { "answer cut off", Answer::truncated(), EdgeError::offline() }));

TEST_F(EdgeClientTest, AServerThatNeverAnswersTimesOutOnTheClock)
{
    server.enqueue(FakeEdgeServer::improvePath, Answer::never());
    EdgeClient& edge = signedInClient();
    Running running(edge.improve(plainBody()));
    ASSERT_TRUE(waitForRequests(1));
    clock.advance(std::chrono::seconds(EdgeClient::exchangeSeconds - 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(running.done());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(running.result().error(), EdgeError::offline());
    EXPECT_TRUE(edge.isSignedIn());
}

TEST_F(EdgeClientTest, AnUnreachableServerIsOffline)
{
    server.stopListening();
    EdgeClient& edge = signedInClient();
    EXPECT_EQ(Running(edge.loadAccount()).result().error(), EdgeError::offline());
    EXPECT_TRUE(edge.isSignedIn());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(EdgeClientTest, CancellingARequestAnswersCancelled)
{
    server.enqueue(FakeEdgeServer::improvePath, Answer::never());
    EdgeClient& edge = signedInClient();
    CancelToken cancel;
    Running running(edge.improve(plainBody(), {}, cancel));
    ASSERT_TRUE(waitForRequests(1));
    cancel.cancel();
    EXPECT_TRUE(running.result().error().isCancelled());
}

TEST_F(EdgeClientTest, ClientGoingAwayAnswersItsWaitingCallers)
{
    server.enqueue(FakeEdgeServer::improvePath, Answer::never());
    EdgeClient& edge = signedInClient();
    Running running(edge.improve(plainBody()));
    ASSERT_TRUE(waitForRequests(1));
    client.reset();
    EXPECT_TRUE(running.result().error().isCancelled());
}

// ---- tokens ---------------------------------------------------------------------------------

TEST_F(EdgeClientTest, RefusedAccessTokenIsRefreshedOnceAndTheRequestSentAgain)
{
    server.acceptOnly(kNewAccess);
    QJsonObject tokens = FakeEdgeServer::tokens(kNewAccess, kNewRefresh);
    tokens.insert(QStringLiteral("access_token_expires_at_stamp"), 1900000000);
    server.enqueue(FakeEdgeServer::refreshPath, FakeEdgeServer::ok(tokens));
    server.enqueue(FakeEdgeServer::improvePath,
        FakeEdgeServer::ok({ { QStringLiteral("result"), QStringLiteral("done") } }));
    EdgeClient& edge = signedInClient();
    auto ledger = std::make_shared<SendLedger>();
    ledger->record(SentItem(SentItem::Kind::text, QStringLiteral("lumavert"),
        QStringLiteral("lumavert-edge"), QStringLiteral("writing")));

    const auto result = Running(edge.improve(plainBody(), SendScope(ledger))).result();

    ASSERT_TRUE(result) << ::testing::PrintToString(result.error());
    const auto refreshes = server.requests(FakeEdgeServer::refreshPath);
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].json(), (QJsonObject { { QStringLiteral("refresh_token"), kRefresh } }));
    EXPECT_FALSE(refreshes[0].hasHeader("Authorization"));
    const auto improves = server.requests(FakeEdgeServer::improvePath);
    ASSERT_EQ(improves.size(), 2);
    EXPECT_EQ(FakeEdgeServer::bearer(improves[0]), kAccess);
    EXPECT_EQ(FakeEdgeServer::bearer(improves[1]), kNewAccess);
    EXPECT_EQ(ledger->snapshot().at(0).times, 2);

    // The new pair keeps who the user is and replaces the rest, in memory and in the keyring.
    const auto stored = store->load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored,
        (TokenPair { QStringLiteral("user-1"), kNewAccess, kNewRefresh,
            QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC),
            QStringLiteral("ada@example.org") }));
    EXPECT_EQ(keyring->items().size(), 1);
}

TEST_F(EdgeClientTest, ConcurrentRefusalsShareOneRefresh)
{
    server.acceptOnly(kNewAccess);
    server.enqueue(FakeEdgeServer::refreshPath,
        FakeEdgeServer::ok(FakeEdgeServer::tokens(kNewAccess, kNewRefresh)));
    for (int i = 0; i < 3; ++i)
        server.enqueue(FakeEdgeServer::improvePath,
            FakeEdgeServer::ok({ { QStringLiteral("result"), QStringLiteral("r%1").arg(i) } }));
    EdgeClient& edge = signedInClient();
    const ImproveBody body = plainBody();

    Running first(edge.improve(body));
    Running second(edge.improve(body));
    Running third(edge.improve(body));

    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_TRUE(third.result());
    EXPECT_EQ(server.requests(FakeEdgeServer::refreshPath).size(), 1);
    int retried = 0;
    for (const auto& request : server.requests(FakeEdgeServer::improvePath))
        retried += FakeEdgeServer::bearer(request) == kNewAccess ? 1 : 0;
    EXPECT_EQ(retried, 3);
    EXPECT_EQ(server.requests(FakeEdgeServer::improvePath).size(), 6);
}

TEST_F(EdgeClientTest, AccountDeletedOnTheFirstTryForgetsTheTokensWithoutRefreshing)
{
    server.enqueue(FakeEdgeServer::improvePath,
        FakeEdgeServer::refusal(401, QStringLiteral("account_deleted")));
    EdgeClient& edge = signedInClient();
    EXPECT_EQ(Running(edge.improve(plainBody())).result().error(), EdgeError::accountDeleted());
    EXPECT_FALSE(edge.isSignedIn());
    EXPECT_TRUE(keyring->items().isEmpty());
    EXPECT_TRUE(server.requests(FakeEdgeServer::refreshPath).isEmpty());
}

TEST_F(EdgeClientTest, RefusedRefreshSignsOut)
{
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::refusal(401));
    server.enqueue(FakeEdgeServer::refreshPath, FakeEdgeServer::refusal(401));
    EdgeClient& edge = signedInClient();
    EXPECT_EQ(Running(edge.loadAccount()).result().error(), EdgeError::signedOut());
    EXPECT_FALSE(edge.isSignedIn());
    EXPECT_EQ(store->load(), std::nullopt);
    EXPECT_EQ(server.requests(FakeEdgeServer::loadPath).size(), 1);
}

TEST_F(EdgeClientTest, RefreshAnswerWithoutTokensKeepsTheOldOnes)
{
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::refusal(401));
    server.enqueue(FakeEdgeServer::refreshPath,
        FakeEdgeServer::ok({ { QStringLiteral("access_token"), kNewAccess } }));
    EdgeClient& edge = signedInClient();
    EXPECT_EQ(Running(edge.loadAccount()).result().error(),
        EdgeError::server(200, QStringLiteral("refresh answer")));
    EXPECT_EQ(store->load(), signedInPair());
    EXPECT_TRUE(edge.isSignedIn());
}

TEST_F(EdgeClientTest, RefusalOfTheRetryKeepsTheNewTokens)
{
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::refusal(401));
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::refusal(401));
    server.enqueue(FakeEdgeServer::refreshPath,
        FakeEdgeServer::ok(FakeEdgeServer::tokens(kNewAccess, kNewRefresh)));
    EdgeClient& edge = signedInClient();
    EXPECT_EQ(Running(edge.loadAccount()).result().error(), EdgeError::signedOut());
    EXPECT_TRUE(edge.isSignedIn());
    ASSERT_TRUE(store->load());
    EXPECT_EQ(store->load()->access, kNewAccess);
    EXPECT_EQ(server.requests(FakeEdgeServer::loadPath).size(), 2);
}

TEST_F(EdgeClientTest, RefreshWithoutANetworkIsSentOnceMoreAfterASecond)
{
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::refusal(401));
    server.enqueue(FakeEdgeServer::refreshPath, Answer::truncated());
    server.enqueue(FakeEdgeServer::refreshPath, Answer::truncated());
    EdgeClient& edge = signedInClient();
    Running running(edge.loadAccount());
    // The failed attempt is logged just before the client starts its one-second wait; the two
    // exchanges before it take what they take.
    ASSERT_TRUE(spinUntil(
        [&] {
            return logs.lines()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("refresh_token did not reach the server"));
        },
        -1));
    EXPECT_EQ(server.requests(FakeEdgeServer::refreshPath).size(), 1);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(running.result().error(), EdgeError::offline());
    EXPECT_EQ(server.requests(FakeEdgeServer::refreshPath).size(), 2);
    EXPECT_TRUE(edge.isSignedIn());
    EXPECT_EQ(store->load(), signedInPair());
}

// A refresh waits out its one-second retry while the user signs out, or signs in to another
// account: its answer belongs to the account that asked for it, never to what is held now.
struct RefreshRaceCase
{
    const char* name;
    bool signInAnother;
};

class EdgeRefreshRaceTest : public EdgeFixture,
                            public ::testing::WithParamInterface<RefreshRaceCase>
{
};

TEST_P(EdgeRefreshRaceTest, AnswerReachesOnlyTheAccountThatAskedForIt)
{
    const QString otherAccess = QStringLiteral("edgeACCESS3-5ec0nd-account");
    const QString otherRefresh = QStringLiteral("edgeREFRESH3-5ec0nd-account");
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::refusal(401));
    server.enqueue(FakeEdgeServer::refreshPath, Answer::truncated());
    server.enqueue(FakeEdgeServer::refreshPath,
        FakeEdgeServer::ok(FakeEdgeServer::tokens(kNewAccess, kNewRefresh)));
    EdgeClient& edge = signedInClient();
    Running load(edge.loadAccount());
    ASSERT_TRUE(spinUntil([&] {
        return logs.lines()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("refresh_token did not reach the server"));
    }));

    std::optional<TokenPair> expected;
    if (GetParam().signInAnother) {
        server.enqueue(FakeEdgeServer::signInPath,
            FakeEdgeServer::ok(
                FakeEdgeServer::tokens(otherAccess, otherRefresh, QStringLiteral("user-2"))));
        server.enqueue(FakeEdgeServer::startupPath, FakeEdgeServer::ok());
        server.enqueue(
            FakeEdgeServer::loadPath, FakeEdgeServer::ok(accountData(QStringLiteral("user-2"))));
        ASSERT_TRUE(Running(edge.signIn(kFirebaseToken)).result());
        expected = TokenPair { QStringLiteral("user-2"), otherAccess, otherRefresh, std::nullopt,
            std::nullopt };
    } else {
        server.enqueue(FakeEdgeServer::logoutPath, FakeEdgeServer::ok());
        finish(edge.signOut());
    }
    clock.advance(std::chrono::seconds(1));

    EXPECT_EQ(load.result().error(), EdgeError::signedOut());
    EXPECT_EQ(store->load(), expected);
    EXPECT_EQ(edge.isSignedIn(), GetParam().signInAnother);
    EXPECT_EQ(edge.email(), std::nullopt);
    // Nothing of the former account's refresh is sent under the new one's name either.
    for (const auto& request : server.requests())
        EXPECT_NE(FakeEdgeServer::bearer(request), kNewAccess) << request.path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeRefreshRaceTest,
    ::testing::Values(RefreshRaceCase { "SignOut", false }, RefreshRaceCase { "SignIn", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EdgeClientTest, AnExpiredPairByTheLocalClockIsStillSentAsItIs)
{
    // The computer's clock runs years ahead of the server's stated expiry: no refresh is
    // attempted on a guess, only after the server says no.
    clock.setWallTime(QDateTime(QDate(2031, 1, 1), QTime(0, 0), Qt::UTC));
    store->save(signedInPair(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)));
    server.enqueue(FakeEdgeServer::loadPath, FakeEdgeServer::ok());
    EdgeClient& edge = makeClient();
    EXPECT_TRUE(Running(edge.loadAccount()).result());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(FakeEdgeServer::bearer(server.requests()[0]), kAccess);
}

TEST_F(EdgeClientTest, CredentialsNeverReachErrorTextsOrFiles)
{
    // A server that echoes what it was sent.
    server.enqueue(FakeEdgeServer::improvePath,
        FakeEdgeServer::refusal(500, {}, QStringLiteral("bad token ") + kAccess));
    server.enqueue(FakeEdgeServer::signInPath,
        FakeEdgeServer::refusal(400, {}, QStringLiteral("cannot verify ") + kFirebaseToken));
    EdgeClient& edge = signedInClient();

    const auto improved = Running(edge.improve(plainBody())).result();
    const auto signedIn = Running(edge.signIn(kFirebaseToken)).result();

    ASSERT_FALSE(improved);
    ASSERT_FALSE(signedIn);
    for (const auto& error : { *improved.error().error, *signedIn.error().error }) {
        const QString texts = error.message() + error.serverMessage().value_or(QString());
        for (const QString& secret : secrets())
            EXPECT_FALSE(texts.contains(secret)) << texts.toStdString();
    }
    EXPECT_EQ(improved.error().error->serverMessage(), QStringLiteral("bad token <private>"));

    // Nothing under the private data, config or cache folders holds a credential.
    for (auto location : { QStandardPaths::GenericDataLocation,
             QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation }) {
        QDirIterator files(
            QStandardPaths::writableLocation(location), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QString& secret : secrets())
                EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.fileName().toStdString();
        }
    }
}

} // namespace
} // namespace lumavert::test
