#pragma once

#include "core/cloud/LiveTransport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace lumavert::test {

// An in-memory live transport: records what is sent, hands out what a test pushes, and fails
// on command. Receives resume through the event loop, as a socket's would.
class FakeLiveTransport final : public LiveTransport
{
public:
    FakeLiveTransport();
    ~FakeLiveTransport() override;

    QString host() const override { return QStringLiteral("live.example"); }
    QCoro::Task<tl::expected<void, LiveTransportError>> connect() override;
    QCoro::Task<tl::expected<void, LiveTransportError>> send(QByteArray message) override;
    QCoro::Task<tl::expected<QByteArray, LiveTransportError>> receive() override;
    void close() override;
    std::optional<QString> closeDescription() const override { return closedWith; }

    // A message from the server.
    void push(const QByteArray& message);
    void push(const QJsonObject& message);
    void pushFinal(const QString& text);
    void pushPartial(const QString& text);
    void pushTurnComplete();
    // The next receive (or the waiting one) fails with this platform error.
    void failReceive(const QString& text);

    // Called after each message the session sent, with its decoded JSON.
    std::function<void(const QJsonObject& message)> onSend;
    // Sends from this one on (counting from 0) fail with the text.
    int failSendsFrom = -1;
    QString sendFailure = QStringLiteral("socket closed");
    // Sends from this one on never complete until the transport closes.
    int holdSendsFrom = -1;
    std::optional<LiveTransportError> connectFailure;
    // What closeDescription() answers.
    std::optional<QString> closedWith;

    QList<QJsonObject> sent() const { return m_sent; }
    // The kinds of what was sent, in order: "setup", "activityStart", "audio", "activityEnd".
    QStringList sentKinds() const;
    QByteArray sentAudio() const;
    bool isClosed() const { return m_closed; }
    int closeCount() const { return m_closeCount; }
    bool connected() const { return m_connected; }

private:
    struct Waiter;
    void wakeReceiver();

    QObject m_context;
    QList<QJsonObject> m_sent;
    std::deque<tl::expected<QByteArray, LiveTransportError>> m_inbox;
    std::shared_ptr<Waiter> m_receiver;
    std::vector<std::shared_ptr<Waiter>> m_heldSends;
    bool m_closed = false;
    bool m_connected = false;
    int m_closeCount = 0;
    int m_sendCount = 0;
};

} // namespace lumavert::test
