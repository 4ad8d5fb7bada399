#pragma once

#include "core/cloud/LiveError.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <optional>

namespace lumavert {

// Why a live transport could not move a message: it had no connection (the live path's own
// `setupTimedOut`), or the platform reported an error (handshake, refused key, lost connection,
// cancellation by `close`), passed up as its text.
struct LiveTransportError
{
    std::optional<LiveError> live;
    QString description;

    static LiveTransportError notConnected() { return { LiveError::setupTimedOut(), {} }; }
    static LiveTransportError platform(QString text) { return { std::nullopt, std::move(text) }; }

    bool isNotConnected() const { return live.has_value(); }
    // For logs and reason texts; never holds the key.
    QString text() const { return live ? live->description() : description; }
    bool operator==(const LiveTransportError&) const = default;
};

// Whole messages to and from the live endpoint. One send and one receive may be in progress at
// once; callers keep to one receive at a time, and connect a transport once.
class LiveTransport
{
public:
    virtual ~LiveTransport() = default;

    // The host the transport talks to, for the send ledger.
    virtual QString host() const = 0;
    // Starts opening the connection and returns at once; a failed handshake shows up as the
    // error of the first send or receive.
    virtual QCoro::Task<tl::expected<void, LiveTransportError>> connect() = 0;
    virtual QCoro::Task<tl::expected<void, LiveTransportError>> send(QByteArray message) = 0;
    virtual QCoro::Task<tl::expected<QByteArray, LiveTransportError>> receive() = 0;
    // Ends the connection; safe to call more than once.
    virtual void close() = 0;
    // "<close code> <reason>" once the server closed the connection with a code; nothing while
    // it is open, after `close`, or where the transport cannot tell.
    virtual std::optional<QString> closeDescription() const { return std::nullopt; }
};

} // namespace lumavert
