#include "platform/HttpsConnection.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "platform/LazyLibrary.h"

#include <QAbstractEventDispatcher>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace lumavert {

namespace {

using Error = QNetworkReply::NetworkError;
using Steady = std::chrono::steady_clock;

// OpenSSL's functions, opened at the first connection that needs them.
#define LUMAVERT_TLS_FUNCTIONS(F)                                                                  \
    F(SSL_free)                                                                                    \
    F(ERR_clear_error)                                                                             \
    F(SSL_peek)                                                                                    \
    F(SSL_get_error)                                                                               \
    F(SSL_CTX_new)                                                                                 \
    F(TLS_client_method)                                                                           \
    F(SSL_CTX_ctrl)                                                                                \
    F(SSL_CTX_set_verify)                                                                          \
    F(SSL_CTX_set_default_verify_paths)                                                            \
    F(BIO_new_mem_buf)                                                                             \
    F(SSL_CTX_get_cert_store)                                                                      \
    F(PEM_read_bio_X509)                                                                           \
    F(X509_STORE_add_cert)                                                                         \
    F(X509_free)                                                                                   \
    F(BIO_free)                                                                                    \
    F(SSL_CTX_set_alpn_protos)                                                                     \
    F(SSL_write)                                                                                   \
    F(SSL_read)                                                                                    \
    F(SSL_CTX_free)                                                                                \
    F(SSL_new)                                                                                     \
    F(SSL_set_fd)                                                                                  \
    F(SSL_get0_param)                                                                              \
    F(SSL_ctrl)                                                                                    \
    F(X509_VERIFY_PARAM_set_hostflags)                                                             \
    F(SSL_set1_host)                                                                               \
    F(X509_VERIFY_PARAM_set1_ip_asc)                                                               \
    F(SSL_connect)

struct TlsApi
{
    LUMAVERT_TLS_FUNCTIONS(LUMAVERT_LAZY_FIELD)
    bool complete = false;
};

const TlsApi& tls()
{
    static const TlsApi opened = [] {
        static LazyLibrary library({ LUMAVERT_SSL_LIBRARY });
        TlsApi api;
        bool complete = true;
        LUMAVERT_TLS_FUNCTIONS(LUMAVERT_LAZY_RESOLVE)
        api.complete = complete;
        return api;
    }();
    return opened;
}

constexpr qsizetype kMaxHead = 64 * 1024;
// Servers close idle connections after a minute or more; one older than this is not tried.
constexpr auto kIdleKept = std::chrono::seconds(45);
constexpr std::size_t kIdlePerPlace = 4;

bool isLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// Where a connection goes; idle connections are kept per place.
struct Place
{
    QByteArray host;
    quint16 port = 0;
    bool tls = true;
    QNetworkProxy proxy;

    QByteArray name() const
    {
        QByteArray text = (tls ? "https://" : "http://") + host + ':' + QByteArray::number(port);
        if (proxy.type() == QNetworkProxy::HttpProxy)
            text += " via " + proxy.hostName().toUtf8() + ':' + QByteArray::number(proxy.port());
        return text;
    }
};

struct Connection
{
    int fd = -1;
    SSL* ssl = nullptr;
    QByteArray place;
    Steady::time_point idleSince;
    bool reused = false;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        if (ssl)
            tls().SSL_free(ssl);
        if (fd >= 0)
            ::close(fd);
    }

    // A kept connection the server has not closed (it sends nothing unasked).
    bool stillOpen() const
    {
        for (int round = 0; round < 8; ++round) {
            pollfd watched { fd, POLLIN, 0 };
            if (::poll(&watched, 1, 0) == 0)
                return true;
            if (!ssl || (watched.revents & (POLLHUP | POLLERR)) != 0)
                return false;
            // TLS 1.3 servers send session tickets after the handshake: records that carry no
            // data and leave the connection as good as before.
            char peeked = 0;
            tls().ERR_clear_error();
            const int peek = tls().SSL_peek(ssl, &peeked, 1);
            if (peek > 0 || tls().SSL_get_error(ssl, peek) != SSL_ERROR_WANT_READ)
                return false;
        }
        return false;
    }
};

enum class Wait { ready, timedOut, aborted };

// What one request's thread waits with: its abort signal and the idle limit.
struct Waiter
{
    int abortFd = -1;
    int idleMs = 600000;

    Wait wait(int fd, short events) const
    {
        pollfd watched[2] = { { fd, events, 0 }, { abortFd, POLLIN, 0 } };
        for (;;) {
            const int ready = ::poll(watched, 2, idleMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                return Wait::timedOut;
            if (watched[1].revents != 0)
                return Wait::aborted;
            return Wait::ready;
        }
    }
    bool aborted() const
    {
        pollfd watched { abortFd, POLLIN, 0 };
        return ::poll(&watched, 1, 0) > 0;
    }
};

Error waitError(Wait wait)
{
    return wait == Wait::aborted ? Error::OperationCanceledError : Error::TimeoutError;
}

SSL_CTX* makeContext(const QByteArray& extraCertificates)
{
    if (!tls().complete)
        return nullptr;
    SSL_CTX* context = tls().SSL_CTX_new(tls().TLS_client_method());
    if (!context)
        return nullptr;
    tls().SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    tls().SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    tls().SSL_CTX_set_default_verify_paths(context);
    tls().SSL_CTX_ctrl(
        context, SSL_CTRL_MODE, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_AUTO_RETRY, nullptr);
    if (!extraCertificates.isEmpty()) {
        BIO* bio
            = tls().BIO_new_mem_buf(extraCertificates.constData(), int(extraCertificates.size()));
        X509_STORE* store = tls().SSL_CTX_get_cert_store(context);
        while (X509* certificate = tls().PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            tls().X509_STORE_add_cert(store, certificate);
            tls().X509_free(certificate);
        }
        tls().ERR_clear_error();
        tls().BIO_free(bio);
    }
    static const unsigned char http11[] = { 8, 'h', 't', 't', 'p', '/', '1', '.', '1' };
    tls().SSL_CTX_set_alpn_protos(context, http11, sizeof(http11));
    return context;
}

// Sends all of `bytes`; false with `error` set when it could not.
bool writeAll(
    Connection& connection, const char* bytes, std::size_t size, const Waiter& waiter, Error& error)
{
    std::size_t done = 0;
    while (done < size) {
        if (connection.ssl) {
            tls().ERR_clear_error();
            const int chunk = int(std::min<std::size_t>(size - done, 1 << 30));
            const int written = tls().SSL_write(connection.ssl, bytes + done, chunk);
            if (written > 0) {
                done += std::size_t(written);
                continue;
            }
            const int reason = tls().SSL_get_error(connection.ssl, written);
            short events = 0;
            if (reason == SSL_ERROR_WANT_WRITE)
                events = POLLOUT;
            else if (reason == SSL_ERROR_WANT_READ)
                events = POLLIN;
            else {
                error = Error::RemoteHostClosedError;
                return false;
            }
            if (const Wait wait = waiter.wait(connection.fd, events); wait != Wait::ready) {
                error = waitError(wait);
                return false;
            }
            continue;
        }
        const ssize_t written = ::send(connection.fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (written > 0) {
            done += std::size_t(written);
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (const Wait wait = waiter.wait(connection.fd, POLLOUT); wait != Wait::ready) {
                error = waitError(wait);
                return false;
            }
            continue;
        }
        error = Error::RemoteHostClosedError;
        return false;
    }
    return true;
}

// Reads what is there (waiting for some); 0 at the end of the stream, -1 with `error` set.
qsizetype readSome(
    Connection& connection, char* into, qsizetype room, const Waiter& waiter, Error& error)
{
    for (;;) {
        if (connection.ssl) {
            tls().ERR_clear_error();
            const int got
                = tls().SSL_read(connection.ssl, into, int(std::min<qsizetype>(room, 1 << 20)));
            if (got > 0)
                return got;
            const int reason = tls().SSL_get_error(connection.ssl, got);
            if (reason == SSL_ERROR_ZERO_RETURN)
                return 0;
            short events = 0;
            if (reason == SSL_ERROR_WANT_READ)
                events = POLLIN;
            else if (reason == SSL_ERROR_WANT_WRITE)
                events = POLLOUT;
            else if (reason == SSL_ERROR_SYSCALL || reason == SSL_ERROR_SSL)
                // A peer that closes without a TLS goodbye: the end of the stream.
                return 0;
            if (const Wait wait = waiter.wait(connection.fd, events); wait != Wait::ready) {
                error = waitError(wait);
                return -1;
            }
            continue;
        }
        const ssize_t got = ::recv(connection.fd, into, std::size_t(room), 0);
        if (got >= 0)
            return got;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (const Wait wait = waiter.wait(connection.fd, POLLIN); wait != Wait::ready) {
                error = waitError(wait);
                return -1;
            }
            continue;
        }
        if (errno == ECONNRESET)
            return 0;
        error = Error::UnknownNetworkError;
        return -1;
    }
}

// The bytes read past what a caller has used so far.
struct Reader
{
    Connection& connection;
    const Waiter& waiter;
    QByteArray pending;
    // Any byte of an answer arrived.
    bool heard = false;

    // More bytes into `pending`; false at the end of the stream or on an error.
    bool more(Error& error, bool& ended)
    {
        char chunk[16384];
        const qsizetype got = readSome(connection, chunk, sizeof(chunk), waiter, error);
        if (got < 0)
            return false;
        if (got == 0) {
            ended = true;
            return false;
        }
        heard = true;
        pending.append(chunk, got);
        return true;
    }

    // The bytes up to and without `marker`, taken out of `pending`.
    std::optional<QByteArray> until(QByteArrayView marker, qsizetype limit, Error& error)
    {
        for (;;) {
            const qsizetype at = pending.indexOf(marker);
            if (at >= 0) {
                QByteArray taken = pending.left(at);
                pending.remove(0, at + marker.size());
                return taken;
            }
            if (pending.size() > limit) {
                error = Error::ProtocolFailure;
                return std::nullopt;
            }
            bool ended = false;
            if (!more(error, ended)) {
                if (ended)
                    error = Error::RemoteHostClosedError;
                return std::nullopt;
            }
        }
    }

    bool exactly(qsizetype count, QByteArray& into, Error& error)
    {
        while (pending.size() < count) {
            bool ended = false;
            if (!more(error, ended)) {
                if (ended)
                    error = Error::RemoteHostClosedError;
                return false;
            }
        }
        into.append(pending.left(count));
        pending.remove(0, count);
        return true;
    }
};

struct Head
{
    int status = 0;
    bool http11 = false;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(QByteArrayView name) const
    {
        for (const auto& [key, value] : headers) {
            if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

std::optional<Head> parseHead(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QByteArray statusLine = lines.first().trimmed();
    if (!statusLine.startsWith("HTTP/1."))
        return std::nullopt;
    const QList<QByteArray> parts = statusLine.split(' ');
    if (parts.size() < 2)
        return std::nullopt;
    bool ok = false;
    Head head;
    head.status = parts.at(1).toInt(&ok);
    if (!ok || head.status < 100 || head.status > 999)
        return std::nullopt;
    head.http11 = parts.first() == "HTTP/1.1";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        head.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    return head;
}

} // namespace

struct HttpsConnection::Shared
{
    explicit Shared(const Options& options)
        : extraCertificates(options.extraCertificates)
    {
    }
    // Made at the first TLS connection, so that a client made at start-up maps no OpenSSL.
    SSL_CTX* tlsContext() const
    {
        std::call_once(contextMade, [this] {
            context = makeContext(extraCertificates);
            contextReady.store(true, std::memory_order_release);
        });
        return context;
    }
    ~Shared()
    {
        idle.clear();
        if (context)
            tls().SSL_CTX_free(context);
    }

    std::unique_ptr<Connection> takeIdle(const QByteArray& place)
    {
        std::lock_guard lock(mutex);
        while (!idle.empty()) {
            auto found = std::find_if(idle.begin(), idle.end(),
                [&](const std::unique_ptr<Connection>& kept) { return kept->place == place; });
            if (found == idle.end())
                return nullptr;
            std::unique_ptr<Connection> connection = std::move(*found);
            idle.erase(found);
            if (Steady::now() - connection->idleSince < kIdleKept && connection->stillOpen()) {
                connection->reused = true;
                return connection;
            }
        }
        return nullptr;
    }
    void keep(std::unique_ptr<Connection> connection)
    {
        connection->idleSince = Steady::now();
        std::lock_guard lock(mutex);
        const auto same
            = std::count_if(idle.begin(), idle.end(), [&](const std::unique_ptr<Connection>& kept) {
                  return kept->place == connection->place;
              });
        if (std::size_t(same) < kIdlePerPlace && !closing)
            idle.push_back(std::move(connection));
    }

    std::unique_ptr<Connection> open(const Place& place, const Waiter& waiter, Error& error) const;
    HttpsAnswer run(const Place& place, HttpsRequest& request, const Waiter& waiter);

    QByteArray extraCertificates;
    mutable std::once_flag contextMade;
    mutable SSL_CTX* context = nullptr;
    mutable std::atomic<bool> contextReady { false };
    std::mutex mutex;
    std::condition_variable allEnded;
    std::vector<std::unique_ptr<Connection>> idle;
    // The abort signals of the requests running now.
    std::vector<int> running;
    bool closing = false;
};

namespace {

bool tunnel(Connection& connection, const Place& place, const Waiter& waiter, Error& error)
{
    const QByteArray target = place.host + ':' + QByteArray::number(place.port);
    QByteArray ask = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!place.proxy.user().isEmpty()) {
        const QByteArray pair = place.proxy.user().toUtf8() + ':' + place.proxy.password().toUtf8();
        ask += "Proxy-Authorization: Basic " + pair.toBase64() + "\r\n";
    }
    ask += "\r\n";
    if (!writeAll(connection, ask.constData(), std::size_t(ask.size()), waiter, error))
        return false;
    Reader reader { connection, waiter, {}, false };
    const std::optional<QByteArray> text = reader.until("\r\n\r\n", kMaxHead, error);
    if (!text)
        return false;
    const std::optional<Head> head = parseHead(*text);
    if (!head || head->status / 100 != 2) {
        error = head && head->status == 407 ? Error::ProxyAuthenticationRequiredError
                                            : Error::ProxyConnectionRefusedError;
        return false;
    }
    return true;
}

bool handshake(Connection& connection, SSL_CTX* context, const QByteArray& host,
    const Waiter& waiter, Error& error)
{
    if (!context) {
        error = Error::SslHandshakeFailedError;
        return false;
    }
    connection.ssl = tls().SSL_new(context);
    if (!connection.ssl) {
        error = Error::SslHandshakeFailedError;
        return false;
    }
    tls().SSL_set_fd(connection.ssl, connection.fd);
    const QHostAddress literal(QString::fromLatin1(host));
    X509_VERIFY_PARAM* check = tls().SSL_get0_param(connection.ssl);
    if (literal.isNull()) {
        tls().SSL_ctrl(connection.ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
            const_cast<char*>(host.constData()));
        tls().X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        tls().SSL_set1_host(connection.ssl, host.constData());
    } else {
        tls().X509_VERIFY_PARAM_set1_ip_asc(check, host.constData());
    }
    for (;;) {
        tls().ERR_clear_error();
        const int done = tls().SSL_connect(connection.ssl);
        if (done == 1)
            return true;
        const int reason = tls().SSL_get_error(connection.ssl, done);
        short events = 0;
        if (reason == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (reason == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        else {
            error = Error::SslHandshakeFailedError;
            return false;
        }
        if (const Wait wait = waiter.wait(connection.fd, events); wait != Wait::ready) {
            error = waitError(wait);
            return false;
        }
    }
}

int connectTo(
    const QByteArray& host, quint16 port, bool loopbackOnly, const Waiter& waiter, Error& error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0 || !found) {
        error = Error::HostNotFoundError;
        return -1;
    }
    error = Error::ConnectionRefusedError;
    int connected = -1;
    for (addrinfo* at = found; at && connected < 0; at = at->ai_next) {
        if (loopbackOnly && !isLoopback(at->ai_addr)) {
            error = Error::ProtocolUnknownError;
            continue;
        }
        const int fd = ::socket(
            at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        int result = ::connect(fd, at->ai_addr, at->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            const Wait wait = waiter.wait(fd, POLLOUT);
            if (wait != Wait::ready) {
                ::close(fd);
                error = waitError(wait);
                if (wait == Wait::aborted)
                    break;
                continue;
            }
            int problem = 0;
            socklen_t length = sizeof(problem);
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &length);
            errno = problem;
            result = problem == 0 ? 0 : -1;
        }
        if (result == 0) {
            connected = fd;
            break;
        }
        error = errno == ECONNREFUSED ? Error::ConnectionRefusedError : Error::UnknownNetworkError;
        ::close(fd);
    }
    freeaddrinfo(found);
    if (connected >= 0)
        error = Error::NoError;
    return connected;
}

} // namespace

std::unique_ptr<Connection> HttpsConnection::Shared::open(
    const Place& place, const Waiter& waiter, Error& error) const
{
    auto connection = std::make_unique<Connection>();
    connection->place = place.name();
    const bool proxied = place.proxy.type() == QNetworkProxy::HttpProxy;
    const QByteArray host = proxied ? place.proxy.hostName().toUtf8() : place.host;
    const quint16 port = proxied ? place.proxy.port() : place.port;
    // The first TLS connection opens OpenSSL and reads the system's certificates (~45 ms here)
    // while its socket connects, rather than after.
    std::thread preparing;
    if (place.tls && !contextReady.load(std::memory_order_acquire))
        preparing = std::thread([this] { tlsContext(); });
    connection->fd = connectTo(host, port, !place.tls && !proxied, waiter, error);
    if (preparing.joinable())
        preparing.join();
    if (connection->fd < 0) {
        if (proxied && error == Error::ConnectionRefusedError)
            error = Error::ProxyConnectionRefusedError;
        else if (proxied && error == Error::HostNotFoundError)
            error = Error::ProxyNotFoundError;
        return nullptr;
    }
    if (proxied && !tunnel(*connection, place, waiter, error))
        return nullptr;
    if (place.tls && !handshake(*connection, tlsContext(), place.host, waiter, error))
        return nullptr;
    return connection;
}

HttpsAnswer HttpsConnection::Shared::run(
    const Place& place, HttpsRequest& request, const Waiter& waiter)
{
    HttpsAnswer answer;
    const bool isHead = request.method == "HEAD";
    QByteArray target = request.url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (request.url.hasQuery())
        target += '?' + request.url.query(QUrl::FullyEncoded).toUtf8();
    const bool defaultPort = place.port == (place.tls ? 443 : 80);
    const QByteArray hostHeader = (place.host.contains(':') ? '[' + place.host + ']' : place.host)
        + (defaultPort ? QByteArray() : ':' + QByteArray::number(place.port));
    QByteArray plain = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n";
    for (const auto& [name, value] : request.headers)
        plain += name + ": " + value + "\r\n";
    if (!request.body.isNull() || request.method == "POST" || request.method == "PUT")
        plain += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    const bool withSecret = request.secret && !request.secretHeader.isEmpty();

    // One try, and one more on a fresh connection when a kept one turns out closed before any
    // answer came (the server may close it just as it is taken).
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Connection> connection = takeIdle(place.name());
        if (!connection) {
            Error refused = Error::NoError;
            connection = open(place, waiter, refused);
            if (!connection) {
                answer.error = refused;
                return answer;
            }
        }
        Error error = Error::NoError;
        {
            // Made whole before it is written: a buffer grown as it fills leaves stale copies.
            SecretBytes head = withSecret ? SecretBytes::joined({ plain, request.secretHeader, ": ",
                                   request.secret->view(), "\r\n", "\r\n" })
                                          : SecretBytes::joined({ plain, "\r\n" });
            const bool written = writeAll(
                *connection, head.view().data(), std::size_t(head.size()), waiter, error);
            head.clear();
            if (written && !request.body.isEmpty())
                writeAll(*connection, request.body.constData(), std::size_t(request.body.size()),
                    waiter, error);
        }
        Reader reader { *connection, waiter, {}, false };
        if (error == Error::NoError) {
            answer.sent = true;
            if (request.onSent)
                request.onSent();
        }
        std::optional<Head> head;
        while (error == Error::NoError) {
            const std::optional<QByteArray> text = reader.until("\r\n\r\n", kMaxHead, error);
            if (!text)
                break;
            head = parseHead(*text);
            if (!head) {
                error = Error::ProtocolFailure;
                break;
            }
            // 100 Continue and the like come before the answer.
            if (head->status >= 200)
                break;
            head.reset();
        }
        if (!head) {
            const bool stale = connection->reused && !reader.heard
                && (error == Error::RemoteHostClosedError || error == Error::UnknownNetworkError);
            if (stale && attempt == 0) {
                answer.sent = false;
                error = Error::NoError;
                continue;
            }
            answer.error = error == Error::NoError ? Error::ProtocolFailure : error;
            return answer;
        }

        QByteArray body;
        bool framed = true;
        const qsizetype limit = std::max<qsizetype>(request.maxBody, 0);
        const auto tooLong = [&](qsizetype size) {
            if (size <= limit)
                return false;
            answer.tooLarge = true;
            error = Error::ProtocolFailure;
            return true;
        };
        const QByteArray encoding = head->header("Transfer-Encoding").toLower();
        const QByteArray length = head->header("Content-Length");
        if (isHead || head->status == 204 || head->status == 304) {
        } else if (encoding.contains("chunked")) {
            for (;;) {
                const std::optional<QByteArray> line = reader.until("\r\n", 1024, error);
                if (!line)
                    break;
                bool ok = false;
                const qsizetype size = line->split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    error = Error::ProtocolFailure;
                    break;
                }
                if (tooLong(body.size() + size))
                    break;
                if (size == 0) {
                    // Trailers, if any, end with an empty line.
                    while (const std::optional<QByteArray> trailer
                        = reader.until("\r\n", kMaxHead, error)) {
                        if (trailer->isEmpty())
                            break;
                    }
                    break;
                }
                QByteArray piece;
                if (!reader.exactly(size, piece, error))
                    break;
                body += piece;
                if (!reader.until("\r\n", 2, error))
                    break;
            }
        } else if (!length.isEmpty()) {
            bool ok = false;
            const qsizetype size = length.toLongLong(&ok);
            if (!ok || size < 0)
                error = Error::ProtocolFailure;
            else if (!tooLong(size))
                reader.exactly(size, body, error);
        } else {
            framed = false;
            body = std::exchange(reader.pending, {});
            for (;;) {
                bool ended = false;
                if (!reader.more(error, ended))
                    break;
                body += std::exchange(reader.pending, {});
                if (tooLong(body.size()))
                    break;
            }
        }
        if (error != Error::NoError) {
            answer.error = error;
            return answer;
        }
        answer.status = head->status;
        answer.headers = head->headers;
        answer.body = std::move(body);
        const bool closes = head->header("Connection").toLower().contains("close")
            || (!head->http11 && !head->header("Connection").toLower().contains("keep-alive"));
        if (framed && !closes && reader.pending.isEmpty())
            keep(std::move(connection));
        return answer;
    }
    return answer;
}

QByteArray HttpsAnswer::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

class ThreadExchange final : public HttpsExchange
{
public:
    explicit ThreadExchange(QFuture<HttpsAnswer> answer, int abortFd)
        : m_answer(std::move(answer))
        , m_abortFd(abortFd)
    {
    }
    QFuture<HttpsAnswer> answer() const override { return m_answer; }
    void abort() override
    {
        std::lock_guard lock(m_mutex);
        if (m_abortFd >= 0)
            eventfd_write(m_abortFd, 1);
    }
    // The thread is done with the signal.
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_abortFd = -1;
    }

private:
    QFuture<HttpsAnswer> m_answer;
    std::mutex m_mutex;
    int m_abortFd;
};

std::optional<Place> placeOf(const QUrl& url, HttpsAnswer& refused)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || url.host().isEmpty()) {
        refused.error = Error::ProtocolUnknownError;
        return std::nullopt;
    }
    Place place;
    place.tls = scheme == QLatin1String("https");
    place.host = url.host(QUrl::FullyEncoded).toUtf8();
    place.port = quint16(url.port(place.tls ? 443 : 80));
    place.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    // Qt's choice for the address; plain http only ever goes to this machine, never through one.
    if (place.tls) {
        const QList<QNetworkProxy> proxies
            = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
        for (const QNetworkProxy& proxy : proxies) {
            if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::HttpProxy
                || proxy.type() == QNetworkProxy::DefaultProxy) {
                if (proxy.type() == QNetworkProxy::HttpProxy)
                    place.proxy = proxy;
                return place;
            }
        }
        if (!proxies.isEmpty()) {
            // Only HTTP proxies are spoken here.
            refused.error = Error::ProxyNotFoundError;
            return std::nullopt;
        }
    }
    return place;
}

} // namespace

HttpsConnection::HttpsConnection()
    : HttpsConnection(Options {})
{
}

HttpsConnection::HttpsConnection(Options options)
    : m_shared(std::make_shared<Shared>(options))
{
}

HttpsConnection::~HttpsConnection()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->closing = true;
    for (const int fd : m_shared->running)
        eventfd_write(fd, 1);
    m_shared->allEnded.wait(lock, [this] { return m_shared->running.empty(); });
    m_shared->idle.clear();
}

std::shared_ptr<HttpsExchange> HttpsConnection::send(HttpsRequest request)
{
    QPromise<HttpsAnswer> promise;
    promise.start();
    // The answer is handed back on the caller's event loop, as runInPool does, so the value and
    // the promise are let go where the awaiting side reads them.
    QPointer<QObject> loop = QAbstractEventDispatcher::instance(QThread::currentThread());
    QFuture<HttpsAnswer> future = promise.future();
    HttpsAnswer refused;
    const std::optional<Place> place = placeOf(request.url, refused);
    const int abortFd = place ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (abortFd < 0) {
        if (place)
            refused.error = Error::UnknownNetworkError;
        request.secret.reset();
        promise.addResult(std::move(refused));
        promise.finish();
        return std::make_shared<ThreadExchange>(future, -1);
    }
    auto exchange = std::make_shared<ThreadExchange>(future, abortFd);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->running.push_back(abortFd);
        if (m_shared->closing)
            eventfd_write(abortFd, 1);
    }
    const Waiter waiter { abortFd, int(std::clamp(request.idleSeconds, 0.001, 600.0) * 1000) };
    std::thread([shared = m_shared, place = *place, request = std::move(request), waiter,
                    promise = std::move(promise), exchange, loop]() mutable {
        // OpenSSL writes to the socket with write(): a peer gone would raise SIGPIPE, which
        // blocked here stays with this thread and ends with it.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        HttpsAnswer answer = shared->run(place, request, waiter);
        if (request.secret && !request.secret->isEmpty())
            answer.body = Log::withoutKey(std::move(answer.body), request.secret->view());
        // The key goes as soon as the request is over, not when the caller lets the answer go.
        request.secret.reset();
        if (answer.error != Error::NoError && waiter.aborted())
            answer.error = Error::OperationCanceledError;
        exchange->forget();
        if (loop) {
            postTo(
                loop.data(), [promise = std::move(promise), answer = std::move(answer)]() mutable {
                    QPromise<HttpsAnswer> done(std::move(promise));
                    done.addResult(std::move(answer));
                    done.finish();
                });
        } else {
            promise.addResult(std::move(answer));
            promise.finish();
        }
        {
            std::lock_guard lock(shared->mutex);
            std::erase(shared->running, waiter.abortFd);
            ::close(waiter.abortFd);
            shared->allEnded.notify_all();
        }
        // The caller's loop lets go of what both threads held, after the caller's own use of
        // it, rather than this thread perhaps last.
        if (loop)
            postTo(loop.data(), [shared = std::move(shared), exchange = std::move(exchange)] {});
    }).detach();
    return exchange;
}

struct HttpsStream::Parts
{
    // Keeps the TLS context the connection was made with.
    std::shared_ptr<HttpsConnection::Shared> shared;
    std::unique_ptr<Connection> connection;
    Waiter waiter;
};

HttpsStream::HttpsStream(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts))
{
}

HttpsStream::~HttpsStream() = default;

int HttpsStream::descriptor() const
{
    return m_parts->connection->fd;
}

bool HttpsStream::write(QByteArrayView bytes, Error& error)
{
    return writeAll(
        *m_parts->connection, bytes.data(), std::size_t(bytes.size()), m_parts->waiter, error);
}

bool HttpsStream::readNow(QByteArray& into, Error& error)
{
    Connection& connection = *m_parts->connection;
    char chunk[16384];
    for (;;) {
        if (connection.ssl) {
            tls().ERR_clear_error();
            const int got = tls().SSL_read(connection.ssl, chunk, int(sizeof(chunk)));
            if (got > 0) {
                into.append(chunk, got);
                continue;
            }
            const int reason = tls().SSL_get_error(connection.ssl, got);
            if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE)
                return true;
            if (reason != SSL_ERROR_ZERO_RETURN && reason != SSL_ERROR_SYSCALL)
                error = Error::RemoteHostClosedError;
            return false;
        }
        const ssize_t got = ::recv(connection.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got > 0) {
            into.append(chunk, got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        if (got < 0 && errno != ECONNRESET)
            error = Error::UnknownNetworkError;
        return false;
    }
}

std::unique_ptr<HttpsStream> HttpsConnection::openStream(
    const QUrl& url, int abortFd, double idleSeconds, Error& error) const
{
    HttpsAnswer refused;
    const std::optional<Place> place = placeOf(url, refused);
    if (!place) {
        error = refused.error;
        return nullptr;
    }
    auto parts = std::make_unique<HttpsStream::Parts>();
    parts->shared = m_shared;
    parts->waiter = Waiter { abortFd, int(std::clamp(idleSeconds, 0.001, 600.0) * 1000) };
    error = Error::NoError;
    parts->connection = m_shared->open(*place, parts->waiter, error);
    if (!parts->connection) {
        if (error == Error::NoError)
            error = Error::UnknownNetworkError;
        return nullptr;
    }
    return std::make_unique<HttpsStream>(std::move(parts));
}

void HttpsConnection::warmUp(const QUrl& url, double idleSeconds)
{
    // A HEAD of the address: the server's answer leaves the connection ready for the next request.
    HttpsRequest request;
    request.method = QByteArrayLiteral("HEAD");
    request.url = url;
    request.idleSeconds = idleSeconds;
    send(std::move(request));
}

} // namespace lumavert
