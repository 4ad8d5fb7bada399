#include "platform/WebSocketConnection.h"

#include "tests/support/TestSupport.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <vector>

namespace lumavert::test {
namespace {

// A frame as a server writes it (a masked one only to see it refused).
QByteArray serverFrame(int opcode, QByteArray payload, bool fin = true, bool masked = false)
{
    QByteArray frame;
    frame.append(char((fin ? 0x80 : 0) | opcode));
    const int maskBit = masked ? 0x80 : 0;
    if (payload.size() < 126) {
        frame.append(char(maskBit | payload.size()));
    } else {
        frame.append(char(maskBit | 126));
        frame.append(char(payload.size() >> 8));
        frame.append(char(payload.size()));
    }
    if (masked) {
        const char mask[4] = { 1, 2, 3, 4 };
        frame.append(mask, 4);
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ mask[i % 4]);
    }
    return frame + payload;
}

QByteArray closeFrame(int code, QByteArray reason = {})
{
    return serverFrame(8, QByteArray(1, char(code >> 8)) + char(code) + reason);
}

struct ClientFrame
{
    int opcode = 0;
    QByteArray payload;
    bool operator==(const ClientFrame&) const = default;
};

void PrintTo(const ClientFrame& frame, std::ostream* out)
{
    *out << "{" << frame.opcode << ", " << frame.payload.toHex().toStdString() << "}";
}

// The client's frames, unmasked; `unmasked` counts those that came without a mask.
std::vector<ClientFrame> decode(QByteArray bytes, int& unmasked)
{
    std::vector<ClientFrame> frames;
    while (bytes.size() >= 2) {
        const int opcode = uchar(bytes[0]) & 0x0f;
        const bool masked = (uchar(bytes[1]) & 0x80) != 0;
        qsizetype length = uchar(bytes[1]) & 0x7f;
        qsizetype at = 2;
        if (length == 126) {
            length = (uchar(bytes[2]) << 8) | uchar(bytes[3]);
            at = 4;
        }
        if (!masked)
            ++unmasked;
        const QByteArray mask = masked ? bytes.mid(at, 4) : QByteArray(4, '\0');
        at += masked ? 4 : 0;
        if (bytes.size() < at + length)
            break;
        QByteArray payload = bytes.mid(at, length);
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ mask[i % 4]);
        frames.push_back({ opcode, payload });
        bytes.remove(0, at + length);
    }
    return frames;
}

// Answers the handshake (with the right proof, or a wrong one), waits for the client's first
// frame, then writes its script; keeps everything the client sent.
class RawServer
{
public:
    RawServer(QByteArray script, bool rightAccept, bool hangsUp)
        : m_script(std::move(script))
        , m_rightAccept(rightAccept)
        , m_hangsUp(hangsUp)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_peer = m_server.nextPendingConnection();
            QObject::connect(m_peer, &QTcpSocket::readyRead, [this] { read(); });
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/live?alt=1").arg(m_server.serverPort()));
    }

    QByteArray head;
    QByteArray frames;

private:
    void read()
    {
        const QByteArray bytes = m_peer->readAll();
        if (!m_answered) {
            head += bytes;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            frames += head.mid(end + 4);
            head.truncate(end + 4);
            QByteArray key;
            for (const QByteArray& line : head.split('\n')) {
                if (line.toLower().startsWith("sec-websocket-key:"))
                    key = line.mid(18).trimmed();
            }
            const QByteArray accept
                = m_rightAccept ? websocket::acceptFor(key) : websocket::acceptFor(key + "x");
            m_peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nSec-WebSocket-Accept: "
                + accept + "\r\n\r\n");
            m_answered = true;
        } else {
            frames += bytes;
        }
        if (!frames.isEmpty() && !m_scripted) {
            m_scripted = true;
            m_peer->write(m_script);
            if (m_hangsUp)
                m_peer->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QByteArray m_script;
    bool m_rightAccept = true;
    bool m_hangsUp = false;
    bool m_answered = false;
    bool m_scripted = false;
};

struct Heard
{
    bool opened = false;
    std::vector<std::pair<QByteArray, bool>> messages;
    std::optional<int> code;
    QByteArray reason;
    QString error;
};

// What a server does after the client's first frame, and what both sides then see.
TEST(WebSocketConnection, FramesBothWaysAsTheProtocolSays)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const QByteArray binary("\x00\x01\xff", 3);
    const ClientFrame go { 2, "go" };
    const auto closeOf = [](int code) {
        return ClientFrame { 8, QByteArray(1, char(code >> 8)) + char(code) };
    };
    struct Case
    {
        const char* label;
        QByteArray script {};
        bool rightAccept = true;
        qsizetype maxMessage = 1024;
        std::vector<std::pair<QByteArray, bool>> messages {};
        std::vector<ClientFrame> clientFrames {};
        int code = 1000;
        QByteArray reason {};
        bool failed = false;
        bool hangsUp = false;
    };
    const Case cases[] = {
        { "whole text and binary messages",
            serverFrame(1, "h\xc3\xa9llo") + serverFrame(2, binary) + closeFrame(1000, "bye"), true,
            1024, { { "h\xc3\xa9llo", true }, { binary, false } }, { go, closeOf(1000) }, 1000,
            "bye" },
        { "a fragmented message with a ping between its parts, the ping answered",
            serverFrame(1, "hel", false) + serverFrame(9, "p1") + serverFrame(0, "lo ", false)
                + serverFrame(0, "world") + serverFrame(10, "unasked") + closeFrame(1000),
            true, 1024, { { "hello world", true } }, { go, { 10, "p1" }, closeOf(1000) }, 1000 },
        { "the server's code and reason, echoed", closeFrame(4003, "quota exceeded"), true, 1024,
            {}, { go, closeOf(4003) }, 4003, "quota exceeded" },
        { "a message over the limit", serverFrame(2, QByteArray(17, 'a')), true, 16, {},
            { go, closeOf(1009) }, 1009, {}, true },
        { "fragments that together pass the limit",
            serverFrame(1, QByteArray(10, 'a'), false) + serverFrame(0, QByteArray(10, 'b')), true,
            16, {}, { go, closeOf(1009) }, 1009, {}, true },
        { "a long frame's length in two bytes",
            serverFrame(2, QByteArray(300, 'z')) + closeFrame(1000), true, 1024,
            { { QByteArray(300, 'z'), false } }, { go, closeOf(1000) }, 1000 },
        { "a masked frame from the server", serverFrame(2, "m", true, true), true, 1024, {},
            { go, closeOf(1002) }, 1002, {}, true },
        { "a continuation with no message begun", serverFrame(0, "x"), true, 1024, {},
            { go, closeOf(1002) }, 1002, {}, true },
        { "a new message inside a fragmented one", serverFrame(1, "a", false) + serverFrame(2, "b"),
            true, 1024, {}, { go, closeOf(1002) }, 1002, {}, true },
        { "text that is not UTF-8", serverFrame(1, "\xff\xfe"), true, 1024, {},
            { go, closeOf(1007) }, 1007, {}, true },
        { "a server's end without a close frame", serverFrame(1, "last"), true, 1024,
            { { "last", true } }, { go }, 1006, {}, true, true },
        { "a wrong Sec-WebSocket-Accept", {}, false, 1024, {}, {}, 1006, {}, true },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        RawServer server(row.script, row.rightAccept, row.hangsUp);
        Heard heard;
        WebSocketConnection::Events events;
        events.opened = [&] { heard.opened = true; };
        events.message = [&](QByteArray message, bool text) {
            heard.messages.emplace_back(std::move(message), text);
        };
        events.closed = [&](int code, QByteArray reason, QString error) {
            heard.code = code;
            heard.reason = std::move(reason);
            heard.error = std::move(error);
        };
        auto connection = std::make_unique<WebSocketConnection>(std::move(events));
        WebSocketRequest request;
        request.url = server.url();
        request.headers = { { "x-other", "1" } };
        request.secretHeader = "x-test-key";
        request.secret = SecretBytes(QByteArrayView("s3cret-value"));
        request.maxMessage = row.maxMessage;
        connection->open(std::move(request));
        ASSERT_TRUE(connection->sendBinary("go"));
        ASSERT_TRUE(spinUntil([&] { return heard.code.has_value(); }));
        int unmasked = 0;
        spinUntil(
            [&] { return decode(server.frames, unmasked).size() >= row.clientFrames.size(); });
        unmasked = 0;

        EXPECT_TRUE(server.head.startsWith("GET /live?alt=1 HTTP/1.1\r\n")) << server.head.data();
        for (const char* line : { "\r\nUpgrade: websocket\r\n", "\r\nConnection: Upgrade\r\n",
                 "\r\nSec-WebSocket-Version: 13\r\n", "\r\nx-other: 1\r\n",
                 "\r\nx-test-key: s3cret-value\r\n" })
            EXPECT_TRUE(server.head.contains(line)) << line;
        EXPECT_EQ(heard.opened, row.rightAccept);
        EXPECT_EQ(heard.messages, row.messages);
        EXPECT_EQ(decode(server.frames, unmasked), row.clientFrames);
        EXPECT_EQ(unmasked, 0);
        EXPECT_EQ(heard.code, row.code);
        EXPECT_EQ(heard.reason, row.reason);
        EXPECT_EQ(!heard.error.isEmpty(), row.failed) << heard.error.toStdString();
        EXPECT_FALSE(heard.error.contains(QStringLiteral("s3cret")));
        EXPECT_FALSE(connection->sendBinary("after")) << "nothing goes once it is over";
    }
}

} // namespace
} // namespace lumavert::test
