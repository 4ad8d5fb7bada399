#include "tests/core/cloud/GeminiTestSupport.h"

#include "core/cloud/WebSocketTransport.h"
#include "tests/support/OwnMemoryScan.h"

#include <QNetworkProxy>

#include <functional>
#include <vector>

namespace lumavert::test {
namespace {

// After each kind of request the key is left only where the keyring's read holds it.
TEST(KeyMemory, NoCopyOfTheKeyOutlivesItsRequests)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ForkedServer server(generateAnswer(QStringLiteral("fine")));
    ASSERT_TRUE(server.isListening());

    const SecretBytes keyring = drawnKey();
    ASSERT_FALSE(keyring.isEmpty());
    ASSERT_EQ(occurrences(keyring.view()).size(), 1u) << "the scan sees the keyring's own copy";

    FakeClock clock;
    auto client = std::make_unique<GeminiClient>(
        [&keyring] { return std::optional(keyring.copy()); }, clock);
    struct Road
    {
        const char* label;
        std::function<bool()> run;
    };
    const QString model = QStringLiteral("gemini-test");
    const std::vector<Road> roads {
        { "a cleanup's POST",
            [&] {
                return bool(
                    Running(client->cleanup(QStringLiteral("hi"), model, server.endpoint(), 30))
                        .result());
            } },
        { "a key check's GET",
            [&] {
                return Running(client->validateKey(server.endpoint())).result()
                    == GeminiClient::KeyCheck::valid();
            } },
        { "a second POST on the kept connection",
            [&] {
                return bool(Running(
                    client->generateText(QStringLiteral("again"), model, server.endpoint(), 30))
                                .result());
            } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.label);
        ASSERT_TRUE(road.run());
        const std::vector<Found> stray = copiesBesides(keyring);
        EXPECT_TRUE(stray.empty()) << stray.size() << " copies left:\n" << describe(stray);
    }
    client.reset();
    EXPECT_TRUE(copiesBesides(keyring).empty());
}

// A live session's handshake carries the key; once the session is over only the keyring holds it.
TEST(KeyMemory, NoCopyOfTheKeyOutlivesALiveSession)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QByteArray reply = QByteArrayLiteral("{\"setupComplete\":{}}");
    ForkedWebSocketServer server(reply);
    ASSERT_TRUE(server.isListening());
    const SecretBytes keyring = drawnKey();
    ASSERT_FALSE(keyring.isEmpty());

    struct Road
    {
        const char* label;
        bool closedFirst;
    };
    for (const Road road :
        { Road { "a session we close", true }, Road { "a session let go while open", false } }) {
        SCOPED_TRACE(road.label);
        {
            WebSocketTransport transport(
                WebSocketTransport::SecretKey([&keyring] { return std::optional(keyring.copy()); }),
                server.url(WebSocketTransport::livePath));
            ASSERT_TRUE(QCoro::waitFor(transport.connect()));
            ASSERT_TRUE(QCoro::waitFor(transport.send("{\"setup\":{}}")));
            const auto received = QCoro::waitFor(transport.receive());
            ASSERT_TRUE(received);
            EXPECT_EQ(*received, reply);
            if (road.closedFirst)
                transport.close();
        }
        const std::vector<Found> stray = copiesBesides(keyring);
        EXPECT_TRUE(stray.empty()) << stray.size() << " copies left:\n" << describe(stray);
        const std::vector<Found> wide = utf16Copies(keyring);
        EXPECT_TRUE(wide.empty()) << wide.size() << " UTF-16 copies left:\n" << describe(wide);
    }
}

} // namespace
} // namespace lumavert::test
