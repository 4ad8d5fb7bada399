#pragma once

#include "base/SecretBytes.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lumavert {

// One request that may carry a secret header (the user's key).
struct HttpsRequest
{
    // Not an aggregate on purpose: GCC 12 destroys an aggregate temporary twice when it is an
    // argument inside a co_await expression.
    HttpsRequest() = default;

    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Written into the request head only, in memory wiped once the head is on the wire.
    QByteArray secretHeader;
    std::optional<SecretBytes> secret;
    QByteArray body;
    // The longest wait for any progress (a connection, a byte out or in).
    double idleSeconds = 600;
    // A longer answer ends the request (tooLarge).
    qsizetype maxBody = 256 * 1024 * 1024;
    // Called on the request's own thread once the whole request is out.
    std::function<void()> onSent;
};

struct HttpsAnswer
{
    // Errors below HTTP in Qt's terms, so that callers keep one mapping; an answer with any
    // status is NoError.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The whole request went out.
    bool sent = false;
    std::optional<int> status;
    // Without the secret: a server or proxy that echoes the request would hand it back.
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The answer passed the request's maxBody (error ProtocolFailure).
    bool tooLarge = false;

    // The first header of that name (any case); empty when absent.
    QByteArray header(QByteArrayView name) const;
};

// A request under way; abort() ends it with OperationCanceledError (once it ends, nothing).
class HttpsExchange
{
public:
    virtual ~HttpsExchange() = default;
    virtual QFuture<HttpsAnswer> answer() const = 0;
    virtual void abort() = 0;
};

// A connection of its own for a protocol that follows an HTTP/1.1 upgrade (a web socket), opened
// by HttpsConnection::openStream. Used from one thread at a time.
class HttpsStream
{
public:
    struct Parts;
    explicit HttpsStream(std::unique_ptr<Parts> parts);
    ~HttpsStream();
    HttpsStream(const HttpsStream&) = delete;
    HttpsStream& operator=(const HttpsStream&) = delete;

    // For poll(): readable when bytes may have come (readNow tells).
    int descriptor() const;
    // Sends all of `bytes`, waiting for room up to the idle limit.
    bool write(QByteArrayView bytes, QNetworkReply::NetworkError& error);
    // Appends what has arrived, without waiting (maybe nothing); false at the end of the stream
    // (error NoError) or on an error.
    bool readNow(QByteArray& into, QNetworkReply::NetworkError& error);

private:
    std::unique_ptr<Parts> m_parts;
};

// An HTTP/1.1 client over OpenSSL for the requests that carry the user's key: Qt's stack keeps
// copies of a request's head in buffers it frees unwiped, this one writes the head into pages of
// its own and wipes them once sent (TLS encrypts its records in place, so no plain copy stays).
// Certificates are checked against the system's trust store and the host name; a proxy is the
// one Qt would use for the address (an HTTP proxy, through CONNECT). Plain http is allowed only
// to this machine. Each request runs on a thread of its own; idle connections are kept for the
// next request to the same place.
class HttpsConnection
{
public:
    struct Options
    {
        // PEM certificates trusted besides the system's.
        QByteArray extraCertificates;
    };

    HttpsConnection();
    explicit HttpsConnection(Options options);
    // Ends every request still running (each answers OperationCanceledError) and waits for them.
    ~HttpsConnection();
    HttpsConnection(const HttpsConnection&) = delete;
    HttpsConnection& operator=(const HttpsConnection&) = delete;

    std::shared_ptr<HttpsExchange> send(HttpsRequest request);
    // Opens a connection (and its TLS session) for a request about to come, with a HEAD request
    // that carries no secret; returns at once.
    void warmUp(const QUrl& url, double idleSeconds);
    // A new connection to an http(s) address with the requests' TLS, trust, proxy and
    // plain-to-this-machine-only rules, never kept for another use. Blocks until it is open or
    // failed; a write to the eventfd `abortFd` ends its waits (and the stream's).
    std::unique_ptr<HttpsStream> openStream(
        const QUrl& url, int abortFd, double idleSeconds, QNetworkReply::NetworkError& error) const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace lumavert
