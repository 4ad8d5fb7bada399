#pragma once

#include "base/SecretBytes.h"
#include "platform/HttpsConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lumavert {

struct WebSocketRequest
{
    WebSocketRequest() = default;

    // ws:// (this machine only) or wss://.
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Written into the handshake only, in memory wiped once it is on the wire.
    QByteArray secretHeader;
    std::optional<SecretBytes> secret;
    // The longest wait while connecting and for the handshake's answer.
    double idleSeconds = 60;
    // A longer message or frame from the server ends the connection (1009).
    qsizetype maxMessage = 8 * 1024 * 1024;
};

// A web socket client (RFC 6455) over HttpsConnection's streams, so that the handshake that
// carries the key is written from wiped pages as the key's requests are. Text and binary
// messages, fragments put together, pings answered, the closing handshake; no extensions
// (permessage-deflate is not offered) and no subprotocols. Each connection runs on a thread of
// its own; the events come on the thread that made the object, never after it is gone.
class WebSocketConnection
{
public:
    struct Events
    {
        std::function<void()> opened;
        std::function<void(QByteArray message, bool text)> message;
        // Once, at the end: the server's close code and reason (1006 and none when it sent no
        // close frame), and what went wrong when it failed (empty after a closing handshake).
        std::function<void(int code, QByteArray reason, QString error)> closed;
    };

    explicit WebSocketConnection(Events events, HttpsConnection::Options options = {});
    // Without a close() first, ends the connection at once; a closing handshake under way goes on
    // (for a short grace) without telling anyone.
    ~WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Returns at once; `opened` or `closed` tells how it went.
    void open(WebSocketRequest request);
    // Queued for the connection (sent once it is open); false when it is closing or over.
    bool sendText(QByteArray message);
    bool sendBinary(QByteArray message);
    // Starts the closing handshake; the connection ends at the server's answer or after a grace.
    void close(int code, QByteArray reason = {});

    struct State;

private:
    std::shared_ptr<State> m_state;
    // Shared with the connection's thread, which may outlive this object while it closes.
    std::shared_ptr<HttpsConnection> m_https;
};

namespace websocket {

// The handshake's proof from the server for the client's Sec-WebSocket-Key.
QByteArray acceptFor(QByteArrayView key);

} // namespace websocket

} // namespace lumavert
