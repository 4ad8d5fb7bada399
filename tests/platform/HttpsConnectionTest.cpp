#include "platform/HttpsConnection.h"

#include "tests/support/FakeHttpsServer.h"
#include "tests/support/TestSupport.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

namespace lumavert::test {
namespace {

HttpsAnswer answerOf(HttpsConnection& connection, HttpsRequest request)
{
    const QFuture<HttpsAnswer> answer = connection.send(std::move(request))->answer();
    spinUntil([&] { return answer.isFinished(); }, -1);
    return answer.result();
}

// The local ports of this process's TCP connections to `port` on this machine.
std::vector<quint16> localPortsTo(quint16 port)
{
    std::vector<quint16> found;
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in peer {};
        socklen_t length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0
            || peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        sockaddr_in local {};
        length = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            found.push_back(ntohs(local.sin_port));
    }
    return found;
}

HttpsRequest get(const QUrl& url)
{
    HttpsRequest request;
    request.url = url;
    request.idleSeconds = 30;
    return request;
}

// Answers each request head it reads with the next scripted bytes, closing after those marked so,
// and keeps every byte it was sent.
class ScriptedServer
{
public:
    struct Reply
    {
        QByteArray bytes;
        bool close = false;
    };

    explicit ScriptedServer(std::vector<Reply> replies)
        : m_replies(std::move(replies))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray incoming = socket->readAll();
                    m_received += incoming;
                    if (!incoming.contains("\r\n\r\n") || m_replies.empty())
                        return;
                    const Reply reply = m_replies.front();
                    m_replies.erase(m_replies.begin());
                    socket->write(reply.bytes);
                    if (reply.close)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
    }
    QByteArray received() const { return m_received; }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    std::vector<Reply> m_replies;
    QByteArray m_received;
    int m_connections = 0;
};

TEST(HttpsConnection, ReadsEachWayAnAnswerIsFramed)
{
    using Error = QNetworkReply::NetworkError;
    struct Case
    {
        const char* label;
        ScriptedServer::Reply reply;
        Error error;
        std::optional<int> status;
        QByteArray body;
        // The next request may take the same connection.
        bool kept;
    };
    const std::vector<Case> cases {
        { "a length", { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nRetry-After: 3\r\n\r\nhello" },
            Error::NoError, 200, "hello", true },
        { "chunks with an extension and a trailer",
            { "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n"
              "4;x=y\r\nwiki\r\n6\r\npedia \r\nE\r\nin \r\n\r\nchunks.\r\n0\r\nX-T: 1\r\n\r\n" },
            Error::NoError, 201, "wikipedia in \r\n\r\nchunks.", true },
        { "a continue before the answer",
            { "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: "
              "2\r\n\r\nno" },
            Error::NoError, 404, "no", true },
        { "to the end of the stream", { "HTTP/1.1 200 OK\r\n\r\nall of it", true }, Error::NoError,
            200, "all of it", false },
        { "a server that closes after its answer",
            { "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok" },
            Error::NoError, 200, "ok", false },
        { "a body cut short", { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true },
            Error::RemoteHostClosedError, std::nullopt, {}, false },
        { "a chunk cut short",
            { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\nabc", true },
            Error::RemoteHostClosedError, std::nullopt, {}, false },
        { "no HTTP at all", { "SSH-2.0-OpenSSH\r\n\r\n", true }, Error::ProtocolFailure,
            std::nullopt, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScriptedServer::Reply next { "HTTP/1.1 204 No Content\r\n\r\n" };
        ScriptedServer server({ c.reply, next });
        HttpsConnection connection;
        const HttpsAnswer answer = answerOf(connection, get(server.url()));
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_TRUE(answer.sent);
        if (c.error != Error::NoError)
            continue;
        EXPECT_EQ(answerOf(connection, get(server.url())).status, 204);
        EXPECT_EQ(server.connections(), c.kept ? 1 : 2);
    }
}

TEST(HttpsConnection, WritesTheRequestWithItsSecretOnceAndAnswersWithoutIt)
{
    ScriptedServer server({ { "HTTP/1.1 400 Bad Request\r\nContent-Length: 28\r\n\r\n"
                              "{\"echo\":\"key AIzaSECRET-42\"}" } });
    HttpsConnection connection;
    HttpsRequest request = get(server.url(QStringLiteral("/v1/a%20b?x=1&y=%2F")));
    request.method = "POST";
    request.headers = { { "Content-Type", "application/json" } };
    request.secretHeader = "x-goog-api-key";
    request.secret = SecretBytes(QByteArrayView("AIzaSECRET-42"));
    request.body = "{}";
    bool sent = false;
    request.onSent = [&sent] { sent = true; };
    const HttpsAnswer answer = answerOf(connection, std::move(request));
    EXPECT_EQ(answer.status, 400);
    EXPECT_FALSE(answer.body.contains("AIzaSECRET-42")) << answer.body.constData();
    EXPECT_TRUE(sent);
    const QByteArray port = QByteArray::number(server.port());
    EXPECT_EQ(server.received(),
        "POST /v1/a%20b?x=1&y=%2F HTTP/1.1\r\nHost: 127.0.0.1:" + port
            + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
              "x-goog-api-key: AIzaSECRET-42\r\n\r\n{}");
}

// A request whose answer never comes ends when it is aborted or its client goes, and a kept
// connection the server closed meanwhile is not taken again.
TEST(HttpsConnection, AbortingOrLettingGoEndsARequestThatWaits)
{
    ScriptedServer server({ { "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true } });
    auto connection = std::make_unique<HttpsConnection>();
    EXPECT_EQ(answerOf(*connection, get(server.url())).body, "ok");

    const std::shared_ptr<HttpsExchange> aborted = connection->send(get(server.url()));
    ASSERT_TRUE(spinUntil([&] { return server.received().count("GET / ") == 2; }, -1));
    EXPECT_EQ(server.connections(), 2);
    aborted->abort();
    spinUntil([&] { return aborted->answer().isFinished(); }, -1);
    EXPECT_EQ(aborted->answer().result().error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(aborted->answer().result().sent);

    const QFuture<HttpsAnswer> waiting = connection->send(get(server.url()))->answer();
    ASSERT_TRUE(spinUntil([&] { return server.received().count("GET / ") == 3; }, -1));
    connection.reset();
    // The answer comes back on this thread's loop.
    ASSERT_TRUE(spinUntil([&] { return waiting.isFinished(); }, 5000));
    EXPECT_EQ(waiting.result().error, QNetworkReply::OperationCanceledError);
}

// Plain http goes nowhere but this machine; nothing is sent to a host that is not.
TEST(HttpsConnection, RefusesPlainHttpAwayFromThisMachine)
{
    HttpsConnection connection;
    for (const char* address : { "http://192.0.2.1:9/", "ftp://127.0.0.1/", "https:///nohost" }) {
        SCOPED_TRACE(address);
        const HttpsAnswer answer = answerOf(connection, get(QUrl(QString::fromLatin1(address))));
        EXPECT_EQ(answer.error, QNetworkReply::ProtocolUnknownError);
        EXPECT_FALSE(answer.sent);
    }
}

TEST(HttpsConnection, TrustsOnlyACertificateForTheHostItAsked)
{
    FakeHttpsServer server;
    if (!server.isListening())
        GTEST_SKIP() << "no openssl program to make a certificate";
    server.serve(QStringLiteral("hello"), "hi");
    const QByteArray pem = server.clientConfiguration().caCertificates().value(0).toPem();
    QUrl byName = server.url(QStringLiteral("hello"));
    byName.setHost(QStringLiteral("localhost"));
    struct Case
    {
        const char* label;
        QByteArray trusted;
        QUrl url;
        bool answered;
    };
    const std::vector<Case> cases {
        { "a certificate nobody vouches for", {}, server.url(QStringLiteral("hello")), false },
        { "trusted, for the address asked", pem, server.url(QStringLiteral("hello")), true },
        { "trusted, but made for another name", pem, byName, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HttpsConnection connection(HttpsConnection::Options { c.trusted });
        HttpsRequest request = get(c.url);
        request.secretHeader = "x-goog-api-key";
        request.secret = SecretBytes(QByteArrayView("AIzaSECRET-42"));
        const HttpsAnswer answer = answerOf(connection, std::move(request));
        if (c.answered) {
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, "hi");
            // The TLS session is kept for the next request.
            const std::vector<quint16> kept = localPortsTo(quint16(c.url.port()));
            EXPECT_EQ(kept.size(), 1u);
            EXPECT_EQ(answerOf(connection, get(c.url)).body, "hi");
            EXPECT_EQ(localPortsTo(quint16(c.url.port())), kept);
        } else {
            EXPECT_EQ(answer.error, QNetworkReply::SslHandshakeFailedError);
            EXPECT_FALSE(answer.sent);
        }
    }
}

// The proxy Qt would use for an https address is asked for a tunnel; it never sees the request.
TEST(HttpsConnection, GoesThroughQtsProxyByATunnel)
{
    struct Case
    {
        QByteArray reply;
        QNetworkReply::NetworkError error;
    };
    for (const Case& c :
        { Case { "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n",
              QNetworkReply::ProxyAuthenticationRequiredError },
            Case { "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
                QNetworkReply::ProxyConnectionRefusedError } }) {
        SCOPED_TRACE(c.reply.constData());
        ScriptedServer proxy({ { c.reply, true } });
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy,
            QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("me"), QStringLiteral("pw")));
        HttpsConnection connection;
        HttpsRequest request = get(QUrl(QStringLiteral("https://gemini.example:8443/v1")));
        request.secretHeader = "x-goog-api-key";
        request.secret = SecretBytes(QByteArrayView("AIzaSECRET-42"));
        const HttpsAnswer answer = answerOf(connection, std::move(request));
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(proxy.received(),
            "CONNECT gemini.example:8443 HTTP/1.1\r\nHost: gemini.example:8443\r\n"
            "Proxy-Authorization: Basic bWU6cHc=\r\n\r\n");
    }
}

} // namespace
} // namespace lumavert::test
