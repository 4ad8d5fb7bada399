#include "core/cloud/WebSocketTransport.h"

#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QString kKey = QStringLiteral("test-key-0123456789");

// A web-socket server on 127.0.0.1 that records the handshake and what it was sent.
class EchoServer
{
public:
    EchoServer()
        : m_server(QStringLiteral("test"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            QWebSocket* peer = m_server.nextPendingConnection();
            peer->setParent(&m_server);
            m_peer = peer;
            m_request = peer->request();
            QObject::connect(peer, &QWebSocket::binaryMessageReceived,
                [this](const QByteArray& m) { binary.push_back(m); });
            QObject::connect(peer, &QWebSocket::textMessageReceived,
                [this](const QString& m) { text.push_back(m); });
            QObject::connect(peer, &QWebSocket::disconnected, [this] {
                closeCode = int(m_peer ? m_peer->closeCode() : -1);
                disconnected = true;
            });
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                        .arg(m_server.serverPort())
                        .arg(QLatin1String(WebSocketTransport::livePath)));
    }
    QWebSocket* peer() const { return m_peer; }
    const QNetworkRequest& request() const { return m_request; }
    bool waitForPeer()
    {
        return test::spinUntil([this] { return bool(m_peer); });
    }

    std::vector<QByteArray> binary;
    std::vector<QString> text;
    bool disconnected = false;
    int closeCode = -1;

private:
    QWebSocketServer m_server;
    QPointer<QWebSocket> m_peer;
    QNetworkRequest m_request;
};

class WebSocketTransportTest : public ::testing::Test
{
protected:
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    EchoServer server;
    int keyCalls = 0;
    WebSocketTransport transport { [this] {
                                      ++keyCalls;
                                      return kKey;
                                  },
        server.url() };
};

TEST(WebSocketTransportEndpoint, derivedFromTheRestEndpoint)
{
    const QString path = QString::fromLatin1(WebSocketTransport::livePath);
    EXPECT_EQ(WebSocketTransport::endpoint().toString(),
        QStringLiteral("wss://generativelanguage.googleapis.com") + path);
    EXPECT_EQ(
        WebSocketTransport::endpoint().host(), QStringLiteral("generativelanguage.googleapis.com"));
    const std::pair<const char*, QString> cases[] = {
        { "https://generativelanguage.googleapis.com", "wss://generativelanguage.googleapis.com" },
        { "http://127.0.0.1:8080/v1beta/models", "ws://127.0.0.1:8080" },
        { "HTTPS://example.com:8443/", "wss://example.com:8443" },
        { "ftp://example.com", "wss://generativelanguage.googleapis.com" },
        { "not a url", "wss://generativelanguage.googleapis.com" },
    };
    for (const auto& [rest, live] : cases) {
        SCOPED_TRACE(rest);
        EXPECT_EQ(WebSocketTransport::endpointFor(QUrl(QString::fromLatin1(rest))).toString(),
            live + path);
    }
}

TEST(WebSocketTransportEndpoint, followsTheEndpointOverrideSetting)
{
    const QString path = QString::fromLatin1(WebSocketTransport::livePath);
    auto defaults = UserDefaults::standard();
    const std::pair<std::optional<QString>, QString> cases[] = {
        { std::nullopt, "wss://generativelanguage.googleapis.com" },
        { "", "wss://generativelanguage.googleapis.com" },
        { "  http://localhost:9000 \n", "ws://localhost:9000" },
        { "https://proxy.example.org", "wss://proxy.example.org" },
        { "mailto:someone", "wss://generativelanguage.googleapis.com" },
    };
    for (const auto& [value, live] : cases) {
        SCOPED_TRACE(value.value_or("<none>").toStdString());
        if (value)
            defaults->set(QStringLiteral("endpointOverride"), *value);
        else
            defaults->remove(QStringLiteral("endpointOverride"));
        EXPECT_EQ(WebSocketTransport::configuredEndpoint().toString(), live + path);
        EXPECT_EQ(WebSocketTransport([] { return QString(); }).address().toString(), live + path);
    }
    defaults->remove(QStringLiteral("endpointOverride"));
}

// The key goes in the handshake header only; messages go both ways whole, text frames as their
// UTF-8 bytes, and what arrives before a receive waits for it in order.
TEST_F(WebSocketTransportTest, movesWholeMessagesWithTheKeyOnlyInTheHeader)
{
    EXPECT_EQ(transport.host(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(QCoro::waitFor(transport.connect()));
    EXPECT_EQ(keyCalls, 1);
    // Sent before the handshake finished: waits for it.
    const QByteArray setup = QByteArrayLiteral("{\"setup\":{}}");
    ASSERT_TRUE(QCoro::waitFor(transport.send(setup)));
    ASSERT_TRUE(server.waitForPeer());
    EXPECT_EQ(server.request().rawHeader("x-goog-api-key"), kKey.toUtf8());
    EXPECT_FALSE(server.request().url().toString().contains(kKey));
    EXPECT_FALSE(transport.address().toString().contains(kKey));
    ASSERT_TRUE(test::spinUntil([this] { return server.binary.size() == 1; }));
    EXPECT_EQ(server.binary[0], setup);

    const QByteArray binary("\x00\x01\xff", 3);
    server.peer()->sendTextMessage(QStringLiteral("héllo"));
    server.peer()->sendBinaryMessage(binary);
    test::spinUntil([] { return false; }, 50);
    const auto first = QCoro::waitFor(transport.receive());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QStringLiteral("héllo").toUtf8());
    const auto second = QCoro::waitFor(transport.receive());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, binary);
    EXPECT_EQ(transport.closeDescription(), std::nullopt); // still open
}

TEST_F(WebSocketTransportTest, withoutAConnectionNothingMoves)
{
    const auto before = QCoro::waitFor(transport.send("x"));
    ASSERT_FALSE(before);
    EXPECT_TRUE(before.error().isNotConnected());
    EXPECT_EQ(before.error().live, LiveError::setupTimedOut());
    EXPECT_TRUE(QCoro::waitFor(transport.receive()).error().isNotConnected());
    EXPECT_EQ(keyCalls, 0);

    ASSERT_TRUE(QCoro::waitFor(transport.connect()));
    ASSERT_TRUE(server.waitForPeer());
    transport.close();
    transport.close(); // the second does nothing
    EXPECT_TRUE(QCoro::waitFor(transport.send("x")).error().isNotConnected());
    EXPECT_TRUE(QCoro::waitFor(transport.receive()).error().isNotConnected());
    EXPECT_EQ(transport.closeDescription(), std::nullopt);
    ASSERT_TRUE(test::spinUntil([this] { return server.disconnected; }));
    EXPECT_EQ(server.closeCode, 1001); // going away
}

// Closing while a receive waits ends that receive with the platform's cancellation.
TEST_F(WebSocketTransportTest, closeEndsAWaitingReceive)
{
    ASSERT_TRUE(QCoro::waitFor(transport.connect()));
    ASSERT_TRUE(server.waitForPeer());
    std::optional<tl::expected<QByteArray, LiveTransportError>> result;
    auto waiting = [&]() -> QCoro::Task<void> { result = co_await transport.receive(); };
    auto task = waiting();
    test::spinUntil([] { return false; }, 50);
    EXPECT_FALSE(result);
    transport.close();
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_FALSE(result->error().isNotConnected());
    EXPECT_FALSE(result->error().text().isEmpty());
}

// The server closing with a code: the waiting receive fails and the code and reason show.
TEST_F(WebSocketTransportTest, serverCloseIsDescribed)
{
    ASSERT_TRUE(QCoro::waitFor(transport.connect()));
    ASSERT_TRUE(server.waitForPeer());
    ASSERT_TRUE(QCoro::waitFor(transport.send("hello")));
    server.peer()->close(QWebSocketProtocol::CloseCode(4003), QStringLiteral("quota exceeded"));
    const auto received = QCoro::waitFor(transport.receive());
    ASSERT_FALSE(received);
    EXPECT_FALSE(received.error().isNotConnected());
    EXPECT_TRUE(received.error().text().contains(QStringLiteral("4003")));
    EXPECT_EQ(transport.closeDescription(), QStringLiteral("4003 quota exceeded"));
    EXPECT_FALSE(QCoro::waitFor(transport.send("more")));
}

// A server that echoes the handshake: neither its messages nor its close reason carry the key on.
TEST_F(WebSocketTransportTest, anEchoedKeyIsCleanedFromMessagesAndTheCloseReason)
{
    ASSERT_TRUE(QCoro::waitFor(transport.connect()));
    ASSERT_TRUE(server.waitForPeer());
    ASSERT_TRUE(QCoro::waitFor(transport.send("hello")));
    const QString echoed = QStringLiteral("x-goog-api-key: ") + kKey;
    server.peer()->sendTextMessage(QStringLiteral("{\"error\":{\"message\":\"%1\"}}").arg(kKey));
    server.peer()->sendBinaryMessage(echoed.toUtf8());
    const auto text = QCoro::waitFor(transport.receive());
    const auto binary = QCoro::waitFor(transport.receive());
    ASSERT_TRUE(text && binary);
    EXPECT_EQ(*text, QByteArray("{\"error\":{\"message\":\"<redacted>\"}}"));
    EXPECT_EQ(*binary, QByteArray("x-goog-api-key: <redacted>"));

    server.peer()->close(QWebSocketProtocol::CloseCode(4001), echoed);
    const auto closed = QCoro::waitFor(transport.receive());
    ASSERT_FALSE(closed);
    EXPECT_FALSE(closed.error().text().contains(kKey)) << closed.error().text().toStdString();
    ASSERT_TRUE(transport.closeDescription());
    EXPECT_EQ(*transport.closeDescription(), QStringLiteral("4001 x-goog-api-key: <redacted>"));
}

TEST(WebSocketTransportFailures, handshakeFailureShowsOnFirstUse)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    WebSocketTransport transport(
        [] { return kKey; }, QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/live").arg(port)));
    ASSERT_TRUE(QCoro::waitFor(transport.connect()));
    const auto received = QCoro::waitFor(transport.receive());
    ASSERT_FALSE(received);
    EXPECT_FALSE(received.error().isNotConnected());
    EXPECT_FALSE(received.error().text().contains(kKey));
}

// The key is never sent unencrypted off this machine.
TEST(WebSocketTransportFailures, refusesPlainSocketsToOtherHosts)
{
    int keyCalls = 0;
    WebSocketTransport transport(
        [&keyCalls] {
            ++keyCalls;
            return kKey;
        },
        QUrl(QStringLiteral("ws://example.com/ws/live")));
    const auto connected = QCoro::waitFor(transport.connect());
    ASSERT_FALSE(connected);
    EXPECT_EQ(keyCalls, 0);
    EXPECT_FALSE(connected.error().text().contains(kKey));
    EXPECT_TRUE(QCoro::waitFor(transport.send("x")).error().isNotConnected());
}

} // namespace
} // namespace lumavert
