#include "core/cloud/WebSocketTransport.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "platform/UserDefaults.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <coroutine>
#include <deque>
#include <utility>
#include <vector>

namespace lumavert {

namespace {

constexpr int kCloseGraceMs = 2000;

// A one-shot wake-up for a coroutine waiting on the socket.
struct Wake
{
    std::coroutine_handle<> handle;
    bool fired = false;

    void fire()
    {
        if (fired)
            return;
        fired = true;
        if (auto h = std::exchange(handle, {}))
            h.resume();
    }
};

struct WakeAwaiter
{
    std::shared_ptr<Wake> wake;
    bool await_ready() const noexcept { return wake->fired; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wake->handle = h; }
    void await_resume() const noexcept { }
};

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

// Everything a waiting coroutine needs, shared so that it outlives the transport while a send
// or receive is still suspended.
struct WebSocketTransport::Channel
{
    QObject context;
    QWebSocket* socket = nullptr;
    bool open = false;
    std::optional<QString> failure;
    std::deque<QByteArray> inbox;
    std::optional<QString> closeDescription;
    std::vector<std::shared_ptr<Wake>> waiters;

    WakeAwaiter nextEvent()
    {
        auto wake = std::make_shared<Wake>();
        waiters.push_back(wake);
        return WakeAwaiter { wake };
    }

    // Waiters resume from the event loop, never inside the socket's own signal.
    void wakeAll()
    {
        for (auto& wake : std::exchange(waiters, {}))
            postTo(&context, [wake] { wake->fire(); });
    }

    void fail(const QString& text)
    {
        if (!failure)
            failure = text;
        wakeAll();
    }
};

QUrl WebSocketTransport::endpoint()
{
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    url.setHost(QStringLiteral("generativelanguage.googleapis.com"));
    url.setPath(QString::fromLatin1(livePath));
    return url;
}

QUrl WebSocketTransport::endpointFor(const QUrl& restEndpoint)
{
    const QString scheme = restEndpoint.scheme().toLower();
    if (!restEndpoint.isValid() || restEndpoint.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return endpoint();
    QUrl url;
    url.setScheme(scheme == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(restEndpoint.host());
    url.setPort(restEndpoint.port());
    url.setPath(QString::fromLatin1(livePath));
    return url;
}

QUrl WebSocketTransport::configuredEndpoint()
{
    const QString text
        = UserDefaults::standard()->string(QStringLiteral("endpointOverride")).value_or(QString());
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return endpoint();
    return endpointFor(QUrl(trimmed, QUrl::StrictMode));
}

WebSocketTransport::WebSocketTransport(ApiKey apiKey, std::optional<QUrl> address)
    : m_apiKey(std::move(apiKey))
    , m_address(address ? *address : configuredEndpoint())
    , m_channel(std::make_shared<Channel>())
{
}

WebSocketTransport::~WebSocketTransport()
{
    close();
}

QString WebSocketTransport::host() const
{
    return m_address.host();
}

QCoro::Task<tl::expected<void, LiveTransportError>> WebSocketTransport::connect()
{
    Channel& channel = *m_channel;
    if (channel.socket)
        co_return tl::expected<void, LiveTransportError> {};
    // The key never travels in the clear: plain web sockets only to this machine.
    if (m_address.scheme() != QLatin1String("wss") && !isLoopbackHost(m_address.host()))
        co_return tl::unexpected(LiveTransportError::platform(
            QStringLiteral("Refusing an unencrypted connection to %1.").arg(m_address.host())));

    QNetworkRequest request(m_address);
    const QString key = m_apiKey ? m_apiKey() : QString();
    request.setRawHeader("x-goog-api-key", key.toUtf8());
    // What the server sends back never carries the key on, however it was echoed.
    const QStringList secrets = key.isEmpty() ? QStringList() : QStringList { key };
    const auto withoutKey = [key](QByteArray bytes) { return Log::withoutKey(bytes, key); };

    // Owned by the channel, so it goes with it at the latest.
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, &channel.context);
    // A reply is a few kilobytes; nothing from outside may grow the heap without bound.
    socket->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
    channel.socket = socket;
    channel.failure.reset();
    channel.open = false;
    Channel* raw = &channel;
    QObject::connect(socket, &QWebSocket::connected, &channel.context, [raw] {
        raw->open = true;
        raw->wakeAll();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, &channel.context,
        [raw, withoutKey](const QString& text) {
            raw->inbox.push_back(withoutKey(text.toUtf8()));
            raw->wakeAll();
        });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, &channel.context,
        [raw, withoutKey](const QByteArray& data) {
            raw->inbox.push_back(withoutKey(data));
            raw->wakeAll();
        });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
        &channel.context, [raw, socket, secrets, key](QAbstractSocket::SocketError) {
            raw->fail(Log::redact(Log::withoutKey(socket->errorString(), key), secrets));
        });
    QObject::connect(
        socket, &QWebSocket::disconnected, &channel.context, [raw, socket, secrets, key] {
            const int code = int(socket->closeCode());
            const QString reason
                = Log::redact(Log::withoutKey(socket->closeReason(), key), secrets);
            if (code != 0)
                raw->closeDescription = QString::number(code) + QLatin1Char(' ') + reason;
            raw->open = false;
            raw->fail(reason.isEmpty()
                    ? QStringLiteral("The connection closed (code %1).").arg(code)
                    : QStringLiteral("The connection closed (code %1: %2).").arg(code).arg(reason));
        });
    socket->open(request);
    co_return tl::expected<void, LiveTransportError> {};
}

namespace {

QCoro::Task<tl::expected<void, LiveTransportError>> sendOn(
    std::shared_ptr<WebSocketTransport::Channel> channel, QByteArray message);
QCoro::Task<tl::expected<QByteArray, LiveTransportError>> receiveOn(
    std::shared_ptr<WebSocketTransport::Channel> channel);

} // namespace

QCoro::Task<tl::expected<void, LiveTransportError>> WebSocketTransport::send(QByteArray message)
{
    return sendOn(m_channel, std::move(message));
}

QCoro::Task<tl::expected<QByteArray, LiveTransportError>> WebSocketTransport::receive()
{
    return receiveOn(m_channel);
}

namespace {

// Only the shared channel is touched after a suspension: the transport may be gone by then.
QCoro::Task<tl::expected<void, LiveTransportError>> sendOn(
    std::shared_ptr<WebSocketTransport::Channel> channel, QByteArray message)
{
    if (!channel->socket)
        co_return tl::unexpected(LiveTransportError::notConnected());
    // Messages wait for the handshake, as they would on a socket that queues them.
    while (!channel->open && !channel->failure)
        co_await channel->nextEvent();
    if (channel->failure)
        co_return tl::unexpected(LiveTransportError::platform(*channel->failure));
    if (!channel->socket)
        co_return tl::unexpected(LiveTransportError::notConnected());
    const qint64 sent = channel->socket->sendBinaryMessage(message);
    if (sent != message.size())
        co_return tl::unexpected(LiveTransportError::platform(channel->socket->errorString()));
    co_return tl::expected<void, LiveTransportError> {};
}

QCoro::Task<tl::expected<QByteArray, LiveTransportError>> receiveOn(
    std::shared_ptr<WebSocketTransport::Channel> channel)
{
    if (!channel->socket)
        co_return tl::unexpected(LiveTransportError::notConnected());
    while (channel->inbox.empty() && !channel->failure)
        co_await channel->nextEvent();
    if (!channel->inbox.empty()) {
        QByteArray message = std::move(channel->inbox.front());
        channel->inbox.pop_front();
        co_return message;
    }
    co_return tl::unexpected(LiveTransportError::platform(*channel->failure));
}

} // namespace

void WebSocketTransport::close()
{
    Channel& channel = *m_channel;
    QWebSocket* socket = std::exchange(channel.socket, nullptr);
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, &channel.context, nullptr);
    channel.open = false;
    channel.closeDescription.reset();
    channel.inbox.clear();
    channel.fail(QStringLiteral("The connection was cancelled."));
    // Going away; the socket goes once the closing handshake ends, or after a grace period.
    QPointer<QWebSocket> guard(socket);
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    if (guard)
        QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
}

std::optional<QString> WebSocketTransport::closeDescription() const
{
    if (!m_channel->socket)
        return std::nullopt;
    return m_channel->closeDescription;
}

} // namespace lumavert
