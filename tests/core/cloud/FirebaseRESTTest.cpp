#include "core/cloud/FirebaseREST.h"

#include "platform/fake/FakeClock.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/ClientSockets.h"
#include "tests/support/FakeIdentityToolkitServer.h"
#include "tests/support/LogLines.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace lumavert {

inline void PrintTo(const FirebaseREST::Failure& failure, std::ostream* out)
{
    *out << int(failure.kind()) << " \"" << failure.text().toStdString() << "\"";
}

namespace test {
namespace {

using Failure = FirebaseREST::Failure;
using Answer = FakeHttpServer::Answer;

const QString kAppleToken = QStringLiteral("appleJWT+part/two=-._~end");
const QString kToolkitToken = QStringLiteral("toolkitIDTOKEN-4e2d-secret");

class FirebaseRESTTest : public ::testing::Test
{
protected:
    FirebaseRESTTest() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    ~FirebaseRESTTest() override
    {
        for (const QString& line : logs.lines()) {
            EXPECT_FALSE(line.contains(kAppleToken) || line.contains(kToolkitToken)
                || line.contains(QStringLiteral("api-key-123")))
                << line.toStdString();
        }
    }

    tl::expected<QString, Failure> signIn(const QString& nonce = QStringLiteral("n0nce"))
    {
        return Running(rest.signIn(kAppleToken, nonce)).result();
    }

    LogLines logs;
    FakeClock clock;
    FakeIdentityToolkitServer server;
    FirebaseREST rest { QStringLiteral("api-key-123"), QStringLiteral("ai.lumavert.mac"),
        server.v1Endpoint(), clock };
};

TEST(FirebaseNonceTest, IsFreshHexWithItsDigest)
{
    const auto first = FirebaseREST::makeNonce();
    const auto second = FirebaseREST::makeNonce();
    EXPECT_NE(first.raw, second.raw);
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const auto& nonce : { first, second }) {
        EXPECT_TRUE(hex.match(nonce.raw).hasMatch()) << nonce.raw.toStdString();
        EXPECT_EQ(nonce.sha256,
            QString::fromLatin1(
                QCryptographicHash::hash(nonce.raw.toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
}

TEST(FirebaseEndpointTest, PlainHttpOnlyToLoopback)
{
    FakeClock clock;
    EXPECT_EQ(FirebaseREST(QStringLiteral("k"), QStringLiteral("b"),
                  QUrl(QStringLiteral("http://toolkit.example/v1/")), clock)
                  .endpoint(),
        FirebaseREST::publicEndpoint());
    EXPECT_EQ(FirebaseREST(QStringLiteral("k"), QStringLiteral("b"),
                  QUrl(QStringLiteral("http://127.0.0.1:5/v1/")), clock)
                  .endpoint(),
        QUrl(QStringLiteral("http://127.0.0.1:5/v1/")));
}

TEST_F(FirebaseRESTTest, ExchangesTheAppleTokenForTheToolkitToken)
{
    server.enqueue(
        FakeIdentityToolkitServer::signInPath, FakeIdentityToolkitServer::idToken(kToolkitToken));

    EXPECT_EQ(signIn(QStringLiteral("a+b/c=d")), kToolkitToken);
    EXPECT_EQ(lowDelayOfSocketsTo(quint16(server.v1Endpoint().port())), std::vector<bool> { true })
        << "Nagle's algorithm is off";

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, FakeIdentityToolkitServer::signInPath);
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("key")),
        QStringLiteral("api-key-123"));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Ios-Bundle-Identifier"), "ai.lumavert.mac");
    const QJsonObject body = request.json();
    EXPECT_EQ(body.value(QStringLiteral("postBody")).toString(),
        QStringLiteral(
            "id_token=appleJWT%2Bpart%2Ftwo%3D-._~end&providerId=apple.com&nonce=a%2Bb%2Fc%3Dd"));
    EXPECT_EQ(
        body.value(QStringLiteral("requestUri")).toString(), QStringLiteral("http://localhost"));
    EXPECT_EQ(body.value(QStringLiteral("returnIdpCredential")), QJsonValue(true));
    EXPECT_EQ(body.value(QStringLiteral("returnSecureToken")), QJsonValue(true));
}

struct RefusalCase
{
    const char* name;
    Answer answer;
    Failure expected;
};

class FirebaseRefusalTest : public FirebaseRESTTest,
                            public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(FirebaseRefusalTest, MapsTheAnswer)
{
    server.enqueue(FakeIdentityToolkitServer::signInPath, GetParam().answer);
    const auto result = signIn();
    ASSERT_FALSE(result) << GetParam().name;
    EXPECT_EQ(result.error(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FirebaseRefusalTest,
    ::testing::Values(RefusalCase { "confirmation although a token came",
                          Answer::json(200,
                              { { QStringLiteral("needConfirmation"), true },
                                  { QStringLiteral("idToken"), kToolkitToken } }),
                          Failure(Failure::Case::needsConfirmation) },
        RefusalCase {
            "no token", Answer::json(200, {}), Failure(Failure::Case::needsConfirmation) },
        RefusalCase { "empty token", FakeIdentityToolkitServer::idToken(QString()),
            Failure(Failure::Case::needsConfirmation) },
        RefusalCase { "token with explanation",
            FakeIdentityToolkitServer::error(400, QStringLiteral("INVALID_ID_TOKEN : expired")),
            Failure(Failure::Case::rejected) },
        RefusalCase { "idp response",
            FakeIdentityToolkitServer::error(400, QStringLiteral("INVALID_IDP_RESPONSE")),
            Failure(Failure::Case::rejected) },
        RefusalCase { "email exists",
            FakeIdentityToolkitServer::error(400, QStringLiteral("EMAIL_EXISTS")),
            Failure(Failure::Case::needsConfirmation) },
        RefusalCase { "provider off",
            FakeIdentityToolkitServer::error(400, QStringLiteral("OPERATION_NOT_ALLOWED")),
            Failure(Failure::Case::disabled) },
        RefusalCase { "unknown code",
            FakeIdentityToolkitServer::error(400, QStringLiteral("TOO_MANY_ATTEMPTS")),
            Failure(Failure::Case::other, QStringLiteral("TOO_MANY_ATTEMPTS")) },
        RefusalCase { "a token under another status",
            Answer::json(201, { { QStringLiteral("idToken"), kToolkitToken } }),
            Failure(Failure::Case::other) },
        RefusalCase { "garbage under 500", Answer::raw(500, "<html>oops</html>"),
            Failure(Failure::Case::other) },
        RefusalCase { "garbage under 200", Answer::raw(200, "\x01garbage"),
            Failure(Failure::Case::needsConfirmation) },
        RefusalCase { "cut off", Answer::truncated(), Failure(Failure::Case::offline) }));

TEST_F(FirebaseRESTTest, ARequestThatNeverGetsAnAnswerIsOffline)
{
    server.enqueue(FakeIdentityToolkitServer::signInPath, Answer::never());
    Running running(rest.signIn(kAppleToken, QStringLiteral("n")));
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
    clock.advance(std::chrono::seconds(FirebaseREST::requestSeconds));
    EXPECT_EQ(running.result().error(), Failure(Failure::Case::offline));
}

TEST_F(FirebaseRESTTest, NoServerIsOffline)
{
    server.stopListening();
    FirebaseREST closed(QStringLiteral("k"), QStringLiteral("b"),
        QUrl(QStringLiteral("http://127.0.0.1:9/v1/")), clock);
    EXPECT_EQ(Running(closed.signIn(kAppleToken, QStringLiteral("n"))).result().error(),
        Failure(Failure::Case::offline));
}

TEST(FirebaseFailureTest, SentencesNeverShowTheToolkitsMessage)
{
    EXPECT_EQ(Failure(Failure::Case::other, QStringLiteral("TOO_MANY_ATTEMPTS")).message(),
        QStringLiteral("Sign-in didn't work. Try again."));
    EXPECT_EQ(Failure(Failure::Case::needsConfirmation).message(),
        QStringLiteral("This email already has an Lumavert account with another sign-in method."));
    EXPECT_EQ(Failure(Failure::Case::disabled).message(),
        QStringLiteral("This sign-in option isn't switched on for Lumavert yet."));
    EXPECT_EQ(Failure(Failure::Case::rejected).message(),
        QStringLiteral("Apple's sign-in wasn't accepted. Try again."));
    EXPECT_EQ(Failure(Failure::Case::offline).message(),
        QStringLiteral("You look offline. Try again when you're connected."));
}

} // namespace
} // namespace test
} // namespace lumavert
