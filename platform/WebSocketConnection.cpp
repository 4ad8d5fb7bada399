#include "platform/WebSocketConnection.h"

#include "base/HandOver.h"

#include <QAbstractEventDispatcher>
#include <QCryptographicHash>
#include <QPointer>
#include <QThread>

#include <QRandomGenerator>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lumavert {

namespace {

using Error = QNetworkReply::NetworkError;
using Steady = std::chrono::steady_clock;

constexpr qsizetype kMaxHead = 64 * 1024;
constexpr auto kCloseGrace = std::chrono::seconds(2);

enum Opcode : int { continuation = 0, text = 1, binary = 2, closing = 8, ping = 9, pong = 10 };

QByteArray randomBytes(int count)
{
    // The system's source (getrandom), as the masks must not be foreseen.
    QByteArray bytes(count, Qt::Uninitialized);
    std::vector<quint32> words(std::size_t(count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::memcpy(bytes.data(), words.data(), std::size_t(count));
    return bytes;
}

// Every frame a client sends is masked (RFC 6455 5.3), with a fresh key each.
QByteArray clientFrame(int opcode, QByteArrayView payload)
{
    const qsizetype size = payload.size();
    QByteArray frame;
    frame.reserve(size + 14);
    frame.append(char(0x80 | opcode));
    if (size < 126) {
        frame.append(char(0x80 | size));
    } else if (size < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(size >> 8));
        frame.append(char(size));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char(quint64(size) >> shift));
    }
    const QByteArray mask = randomBytes(4);
    frame.append(mask);
    for (qsizetype i = 0; i < size; ++i)
        frame.append(char(payload[i] ^ mask[i % 4]));
    return frame;
}

QByteArray closePayload(int code, QByteArrayView reason)
{
    QByteArray payload;
    payload.append(char(code >> 8));
    payload.append(char(code));
    // A control frame holds 125 bytes at most.
    payload.append(reason.first(std::min<qsizetype>(reason.size(), 123)));
    return payload;
}

struct Frame
{
    bool fin = false;
    int opcode = 0;
    QByteArray payload;
};

enum class Parse { more, frame, bad };

// The next whole frame from the server, taken out of `in`; `badCode` says why one is refused.
Parse takeFrame(QByteArray& in, qsizetype limit, Frame& frame, int& badCode)
{
    if (in.size() < 2)
        return Parse::more;
    const auto first = uchar(in[0]);
    const auto second = uchar(in[1]);
    badCode = 1002;
    // No extension was agreed, so no reserved bit may be set; a server never masks.
    if ((first & 0x70) != 0 || (second & 0x80) != 0)
        return Parse::bad;
    frame.fin = (first & 0x80) != 0;
    frame.opcode = first & 0x0f;
    const bool control = (frame.opcode & 0x08) != 0;
    if (control ? (frame.opcode != closing && frame.opcode != ping && frame.opcode != pong)
                : frame.opcode > binary)
        return Parse::bad;
    quint64 length = second & 0x7f;
    qsizetype at = 2;
    if (length == 126 || length == 127) {
        const int bytes = length == 126 ? 2 : 8;
        if (in.size() < at + bytes)
            return Parse::more;
        length = 0;
        for (int i = 0; i < bytes; ++i)
            length = (length << 8) | uchar(in[at + i]);
        at += bytes;
    }
    if (control && (length > 125 || !frame.fin))
        return Parse::bad;
    if (length > quint64(limit)) {
        badCode = 1009;
        return Parse::bad;
    }
    if (in.size() < at + qsizetype(length))
        return Parse::more;
    frame.payload = in.mid(at, qsizetype(length));
    in.remove(0, at + qsizetype(length));
    return Parse::frame;
}

QString networkText(Error error)
{
    switch (error) {
    case Error::ConnectionRefusedError:
        return QStringLiteral("The connection was refused.");
    case Error::HostNotFoundError:
        return QStringLiteral("The host was not found.");
    case Error::TimeoutError:
        return QStringLiteral("The connection timed out.");
    case Error::SslHandshakeFailedError:
        return QStringLiteral("The secure connection failed.");
    case Error::ProtocolUnknownError:
        return QStringLiteral("Refusing an unencrypted connection off this machine.");
    case Error::ProxyConnectionRefusedError:
    case Error::ProxyNotFoundError:
    case Error::ProxyAuthenticationRequiredError:
        return QStringLiteral("The proxy refused the connection.");
    case Error::OperationCanceledError:
        return QStringLiteral("The connection was cancelled.");
    default:
        return QStringLiteral("The connection failed.");
    }
}

QByteArray headerOf(const QList<QByteArray>& lines, QByteArrayView name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0
            && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

struct WebSocketConnection::State
{
    State()
        : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        , abortFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~State()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
        if (abortFd >= 0)
            ::close(abortFd);
    }

    bool queue(int opcode, QByteArray payload)
    {
        std::lock_guard lock(mutex);
        if (closeAsked || over)
            return false;
        if (opcode == closing)
            closeAsked = true;
        outbox.emplace_back(opcode, std::move(payload));
        eventfd_write(wakeFd, 1);
        return true;
    }
    std::deque<std::pair<int, QByteArray>> takeOutbox()
    {
        std::lock_guard lock(mutex);
        eventfd_t ignored = 0;
        eventfd_read(wakeFd, &ignored);
        return std::exchange(outbox, {});
    }

    // Runs `work` with the events on the owner's thread, unless the owner has gone.
    template<typename F> void tell(std::shared_ptr<State> self, F work)
    {
        if (QObject* target = loop.data())
            postTo(target, [self = std::move(self), work = std::move(work)]() mutable {
                if (self->listening)
                    work(self->events);
            });
    }

    std::mutex mutex;
    std::deque<std::pair<int, QByteArray>> outbox;
    bool closeAsked = false;
    bool over = false;
    int wakeFd = -1;
    int abortFd = -1;

    // The owner's thread only.
    Events events;
    bool listening = true;
    QPointer<QObject> loop;
};

namespace {

void finish(const std::shared_ptr<WebSocketConnection::State>& state, int code, QByteArray reason,
    QString failure)
{
    {
        std::lock_guard lock(state->mutex);
        state->over = true;
    }
    state->tell(state,
        [code, reason = std::move(reason), failure = std::move(failure)](
            WebSocketConnection::Events& events) {
            if (events.closed)
                events.closed(code, reason, failure);
        });
}

struct Session
{
    std::shared_ptr<WebSocketConnection::State> state;
    std::shared_ptr<HttpsConnection> https;
    WebSocketRequest request;

    // Reads the server's handshake answer into `in`; returns what is left after it, or a failure.
    std::optional<QString> handshake(HttpsStream& stream, QByteArray& in)
    {
        QUrl url = request.url;
        const QString scheme = url.scheme().toLower();
        const QByteArray nonce = randomBytes(16).toBase64();
        QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        const bool tls = scheme == QLatin1String("wss");
        const QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
        const int port = url.port(tls ? 443 : 80);
        const QByteArray hostHeader = (host.contains(':') ? '[' + host + ']' : host)
            + (port == (tls ? 443 : 80) ? QByteArray() : ':' + QByteArray::number(port));
        QByteArray plain = "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader
            + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + nonce
            + "\r\nSec-WebSocket-Version: 13\r\n";
        for (const auto& [name, value] : request.headers)
            plain += name + ": " + value + "\r\n";
        Error error = Error::NoError;
        {
            // Made whole before it is written: a buffer grown as it fills leaves stale copies.
            const bool withSecret = request.secret && !request.secretHeader.isEmpty();
            SecretBytes head = withSecret ? SecretBytes::joined({ plain, request.secretHeader, ": ",
                                   request.secret->view(), "\r\n", "\r\n" })
                                          : SecretBytes::joined({ plain, "\r\n" });
            request.secret.reset();
            const bool written = stream.write(head.view(), error);
            head.clear();
            if (!written)
                return networkText(error);
        }
        const int idleMs = int(std::clamp(request.idleSeconds, 0.001, 600.0) * 1000);
        qsizetype end = -1;
        while ((end = in.indexOf("\r\n\r\n")) < 0) {
            if (in.size() > kMaxHead)
                return QStringLiteral("The server's handshake answer was too long.");
            pollfd watched[2]
                = { { stream.descriptor(), POLLIN, 0 }, { state->abortFd, POLLIN, 0 } };
            const int ready = ::poll(watched, 2, idleMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                return networkText(Error::TimeoutError);
            if (watched[1].revents != 0)
                return networkText(Error::OperationCanceledError);
            if (!stream.readNow(in, error))
                return QStringLiteral("The server closed the connection during the handshake.");
        }
        const QList<QByteArray> lines = in.left(end).split('\n');
        in.remove(0, end + 4);
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        if (status.size() < 2 || !status.first().startsWith("HTTP/1.") || status.at(1) != "101")
            return QStringLiteral("The server refused the web socket (%1).")
                .arg(QString::fromLatin1(status.value(1, "no status")));
        if (headerOf(lines, "Upgrade").toLower() != "websocket"
            || !headerOf(lines, "Connection").toLower().contains("upgrade"))
            return QStringLiteral("The server did not upgrade to a web socket.");
        if (headerOf(lines, "Sec-WebSocket-Accept") != websocket::acceptFor(nonce))
            return QStringLiteral("The server's handshake answer did not match its key.");
        if (!headerOf(lines, "Sec-WebSocket-Extensions").isEmpty()
            || !headerOf(lines, "Sec-WebSocket-Protocol").isEmpty())
            return QStringLiteral("The server chose an extension that was not offered.");
        return std::nullopt;
    }

    void run()
    {
        // OpenSSL writes to the socket with write(): a peer gone would raise SIGPIPE, which
        // blocked here stays with this thread and ends with it.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        QUrl address = request.url;
        const QString scheme = address.scheme().toLower();
        if (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")) {
            request.secret.reset();
            finish(state, 1006, {}, networkText(Error::ProtocolUnknownError));
            return;
        }
        address.setScheme(
            scheme == QLatin1String("wss") ? QStringLiteral("https") : QStringLiteral("http"));
        Error error = Error::NoError;
        std::unique_ptr<HttpsStream> stream
            = https->openStream(address, state->abortFd, request.idleSeconds, error);
        if (!stream) {
            request.secret.reset();
            if (error != Error::OperationCanceledError)
                finish(state, 1006, {}, networkText(error));
            return;
        }
        QByteArray in;
        if (const std::optional<QString> failure = handshake(*stream, in)) {
            if (!aborted())
                finish(state, 1006, {}, *failure);
            return;
        }
        state->tell(state, [](WebSocketConnection::Events& events) {
            if (events.opened)
                events.opened();
        });
        frames(*stream, in);
    }

    bool aborted() const
    {
        pollfd watched { state->abortFd, POLLIN, 0 };
        return ::poll(&watched, 1, 0) > 0;
    }

    void frames(HttpsStream& stream, QByteArray& in)
    {
        const qsizetype limit = std::max<qsizetype>(request.maxMessage, 0);
        std::optional<Steady::time_point> closeSent;
        int messageOpcode = 0;
        QByteArray message;
        Error error = Error::NoError;
        bool ended = false;
        // Ends with a close frame of ours, unless one went already.
        const auto refuse = [&](int code, const QString& why) {
            if (!closeSent)
                stream.write(clientFrame(closing, closePayload(code, {})), error);
            finish(state, code, {}, why);
        };
        for (;;) {
            Frame frame;
            int badCode = 0;
            const Parse parsed = takeFrame(in, limit, frame, badCode);
            if (parsed == Parse::bad) {
                refuse(badCode,
                    badCode == 1009 ? QStringLiteral("A message from the server was too large.")
                                    : QStringLiteral("The server broke the web socket protocol."));
                return;
            }
            if (parsed == Parse::more && ended) {
                // What came before the end was read above; a close frame would have ended it.
                finish(state, 1006, {},
                    closeSent ? QString() : QStringLiteral("The connection closed (code 1006)."));
                return;
            }
            if (parsed == Parse::frame) {
                switch (frame.opcode) {
                case text:
                case binary:
                    if (messageOpcode != 0) {
                        refuse(1002, QStringLiteral("The server broke the web socket protocol."));
                        return;
                    }
                    messageOpcode = frame.opcode;
                    message = std::move(frame.payload);
                    break;
                case continuation:
                    if (messageOpcode == 0) {
                        refuse(1002, QStringLiteral("The server broke the web socket protocol."));
                        return;
                    }
                    if (message.size() + frame.payload.size() > limit) {
                        refuse(1009, QStringLiteral("A message from the server was too large."));
                        return;
                    }
                    message += frame.payload;
                    break;
                case ping:
                    if (!closeSent)
                        stream.write(clientFrame(pong, frame.payload), error);
                    continue;
                case pong:
                    continue;
                default: {
                    if (frame.payload.size() == 1) {
                        refuse(1002, QStringLiteral("The server broke the web socket protocol."));
                        return;
                    }
                    const int code = frame.payload.size() >= 2
                        ? (uchar(frame.payload[0]) << 8) | uchar(frame.payload[1])
                        : 1005;
                    if (!closeSent)
                        stream.write(clientFrame(closing, frame.payload.left(2)), error);
                    finish(state, code, frame.payload.mid(2), {});
                    return;
                }
                }
                if (frame.fin && messageOpcode != 0) {
                    const bool isText = messageOpcode == text;
                    messageOpcode = 0;
                    if (isText && !QByteArrayView(message).isValidUtf8()) {
                        refuse(1007, QStringLiteral("The server sent text that is not UTF-8."));
                        return;
                    }
                    if (!closeSent)
                        state->tell(state,
                            [message = std::exchange(message, {}), isText](
                                WebSocketConnection::Events& events) mutable {
                                if (events.message)
                                    events.message(std::move(message), isText);
                            });
                }
                continue;
            }

            for (auto& [opcode, payload] : state->takeOutbox()) {
                if (closeSent)
                    break;
                if (!stream.write(clientFrame(opcode, payload), error)) {
                    finish(state, 1006, {}, networkText(error));
                    return;
                }
                if (opcode == closing)
                    closeSent = Steady::now();
            }
            int timeout = -1;
            if (closeSent) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *closeSent + kCloseGrace - Steady::now());
                timeout = int(std::max<qint64>(left.count(), 0));
            }
            pollfd watched[3] = { { stream.descriptor(), POLLIN, 0 }, { state->wakeFd, POLLIN, 0 },
                { state->abortFd, POLLIN, 0 } };
            const int ready = ::poll(watched, 3, timeout);
            if (ready < 0 && errno == EINTR)
                continue;
            if (watched[2].revents != 0)
                return;
            if (ready == 0) {
                finish(state, 1006, {}, QStringLiteral("The server did not answer the close."));
                return;
            }
            if (watched[0].revents != 0 && !stream.readNow(in, error))
                ended = true;
        }
    }
};

} // namespace

QByteArray websocket::acceptFor(QByteArrayView key)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key);
    hash.addData("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    return hash.result().toBase64();
}

WebSocketConnection::WebSocketConnection(Events events, HttpsConnection::Options options)
    : m_state(std::make_shared<State>())
    , m_https(std::make_shared<HttpsConnection>(std::move(options)))
{
    m_state->events = std::move(events);
    m_state->loop = QAbstractEventDispatcher::instance(QThread::currentThread());
}

WebSocketConnection::~WebSocketConnection()
{
    m_state->listening = false;
    m_state->events = {};
    bool closing = false;
    {
        std::lock_guard lock(m_state->mutex);
        closing = m_state->closeAsked;
    }
    if (!closing)
        eventfd_write(m_state->abortFd, 1);
}

void WebSocketConnection::open(WebSocketRequest request)
{
    std::thread([session = Session { m_state, m_https, std::move(request) }]() mutable {
        session.run();
    }).detach();
}

bool WebSocketConnection::sendText(QByteArray message)
{
    return m_state->queue(text, std::move(message));
}

bool WebSocketConnection::sendBinary(QByteArray message)
{
    return m_state->queue(binary, std::move(message));
}

void WebSocketConnection::close(int code, QByteArray reason)
{
    m_state->queue(closing, closePayload(code, reason));
}

} // namespace lumavert
