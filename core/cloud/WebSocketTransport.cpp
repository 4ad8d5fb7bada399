#include "core/cloud/WebSocketTransport.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "platform/UserDefaults.h"
#include "platform/WebSocketConnection.h"

#include <QHostAddress>

#include <coroutine>
#include <deque>
#include <utility>
#include <vector>

namespace lumavert {

namespace {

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
    std::unique_ptr<WebSocketConnection> socket;
    // For taking an echoed key out of what arrives; wiped when the connection ends.
    std::optional<SecretBytes> key;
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
    : WebSocketTransport(SecretKey([text = std::move(apiKey)]() -> std::optional<SecretBytes> {
        if (!text)
            return std::nullopt;
        return SecretBytes::fromUtf16(text());
    }),
        std::move(address))
{
}

WebSocketTransport::WebSocketTransport(SecretKey apiKey, std::optional<QUrl> address)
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

    std::optional<SecretBytes> read = m_apiKey ? m_apiKey() : std::nullopt;
    SecretBytes key = read ? std::move(*read) : SecretBytes();
    channel.failure.reset();
    channel.open = false;
    channel.key = key.copy();
    Channel* raw = &channel;
    const auto withoutKey = [raw](QByteArray bytes) {
        return raw->key && !raw->key->isEmpty()
            ? Log::withoutKey(std::move(bytes), raw->key->view())
            : bytes;
    };
    WebSocketConnection::Events events;
    events.opened = [raw] {
        raw->open = true;
        raw->wakeAll();
    };
    events.message = [raw, withoutKey](QByteArray message, bool) {
        raw->inbox.push_back(withoutKey(std::move(message)));
        raw->wakeAll();
    };
    events.closed = [raw, withoutKey](int code, QByteArray reason, QString error) {
        const QString said = Log::redact(QString::fromUtf8(withoutKey(std::move(reason))));
        raw->open = false;
        raw->key.reset();
        if (!error.isEmpty()) {
            raw->fail(error);
            return;
        }
        raw->closeDescription = QString::number(code) + QLatin1Char(' ') + said;
        raw->fail(said.isEmpty()
                ? QStringLiteral("The connection closed (code %1).").arg(code)
                : QStringLiteral("The connection closed (code %1: %2).").arg(code).arg(said));
    };
    channel.socket = std::make_unique<WebSocketConnection>(std::move(events));
    WebSocketRequest request;
    request.url = m_address;
    // A reply is a few kilobytes; nothing from outside may grow the heap without bound.
    request.maxMessage = qsizetype(maxIncomingBytes);
    if (!key.isEmpty()) {
        request.secretHeader = QByteArrayLiteral("x-goog-api-key");
        request.secret = std::move(key);
    }
    channel.socket->open(std::move(request));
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
    if (!channel->socket->sendBinary(std::move(message)))
        co_return tl::unexpected(
            LiveTransportError::platform(QStringLiteral("The connection is closing.")));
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
    std::unique_ptr<WebSocketConnection> socket = std::move(channel.socket);
    if (!socket)
        return;
    channel.open = false;
    channel.closeDescription.reset();
    channel.inbox.clear();
    channel.key.reset();
    channel.fail(QStringLiteral("The connection was cancelled."));
    // Going away: the closing handshake finishes on the connection's own thread, unheard.
    socket->close(1001);
}

std::optional<QString> WebSocketTransport::closeDescription() const
{
    if (!m_channel->socket)
        return std::nullopt;
    return m_channel->closeDescription;
}

} // namespace lumavert
