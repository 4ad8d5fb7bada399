#include "tests/support/FakeLiveTransport.h"

#include <QJsonDocument>

namespace lumavert::test {

struct FakeLiveTransport::Waiter
{
    std::coroutine_handle<> handle;

    // What a coroutine awaits: the compiler may copy it, so it only points at the waiter. Not an
    // aggregate: GCC 12 destroys an aggregate temporary in a co_await expression twice.
    struct Awaiter
    {
        explicit Awaiter(std::shared_ptr<Waiter> waiter)
            : waiter(std::move(waiter))
        {
        }
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
        void await_resume() const noexcept { }
    };

    void resume()
    {
        if (auto h = std::exchange(handle, {}))
            h.resume();
    }
};

FakeLiveTransport::FakeLiveTransport() = default;

FakeLiveTransport::~FakeLiveTransport()
{
    close();
}

QCoro::Task<tl::expected<void, LiveTransportError>> FakeLiveTransport::connect()
{
    if (connectFailure)
        co_return tl::make_unexpected(*connectFailure);
    m_connected = true;
    co_return {};
}

QCoro::Task<tl::expected<void, LiveTransportError>> FakeLiveTransport::send(QByteArray message)
{
    if (m_closed || !m_connected)
        co_return tl::make_unexpected(LiveTransportError::notConnected());
    const int index = m_sendCount++;
    if (holdSendsFrom >= 0 && index >= holdSendsFrom) {
        auto waiter = std::make_shared<Waiter>();
        m_heldSends.push_back(waiter);
        co_await Waiter::Awaiter(waiter);
        co_return tl::make_unexpected(LiveTransportError::platform(QStringLiteral("cancelled")));
    }
    if (failSendsFrom >= 0 && index >= failSendsFrom)
        co_return tl::make_unexpected(LiveTransportError::platform(sendFailure));
    const QJsonObject json = QJsonDocument::fromJson(message).object();
    m_sent.append(json);
    if (onSend)
        onSend(json);
    co_return {};
}

QCoro::Task<tl::expected<QByteArray, LiveTransportError>> FakeLiveTransport::receive()
{
    if (m_closed || !m_connected)
        co_return tl::make_unexpected(LiveTransportError::notConnected());
    while (m_inbox.empty()) {
        auto waiter = std::make_shared<Waiter>();
        m_receiver = waiter;
        co_await Waiter::Awaiter(waiter);
        if (m_closed)
            co_return tl::make_unexpected(
                LiveTransportError::platform(QStringLiteral("cancelled")));
    }
    auto next = m_inbox.front();
    m_inbox.pop_front();
    co_return next;
}

void FakeLiveTransport::wakeReceiver()
{
    if (!m_receiver)
        return;
    // Through the event loop, never inside the caller's own code.
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            if (auto receiver = std::exchange(m_receiver, {}))
                receiver->resume();
        },
        Qt::QueuedConnection);
}

void FakeLiveTransport::close()
{
    ++m_closeCount;
    if (m_closed)
        return;
    m_closed = true;
    wakeReceiver();
    for (auto& held : std::exchange(m_heldSends, {})) {
        QMetaObject::invokeMethod(
            &m_context, [held] { held->resume(); }, Qt::QueuedConnection);
    }
}

void FakeLiveTransport::push(const QByteArray& message)
{
    m_inbox.push_back(message);
    wakeReceiver();
}

void FakeLiveTransport::push(const QJsonObject& message)
{
    push(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void FakeLiveTransport::pushFinal(const QString& text)
{
    push(QJsonObject { { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("inputTranscription"),
            QJsonObject { { QStringLiteral("text"), text } } } } } });
}

void FakeLiveTransport::pushPartial(const QString& text)
{
    push(QJsonObject { { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("interimInputTranscription"),
            QJsonObject { { QStringLiteral("text"), text } } } } } });
}

void FakeLiveTransport::pushTurnComplete()
{
    push(QJsonObject { { QStringLiteral("serverContent"),
        QJsonObject { { QStringLiteral("turnComplete"), true } } } });
}

void FakeLiveTransport::failReceive(const QString& text)
{
    m_inbox.push_back(tl::make_unexpected(LiveTransportError::platform(text)));
    wakeReceiver();
}

QStringList FakeLiveTransport::sentKinds() const
{
    QStringList kinds;
    for (const QJsonObject& message : m_sent) {
        if (message.contains(QStringLiteral("setup"))) {
            kinds << QStringLiteral("setup");
            continue;
        }
        const QJsonObject input = message.value(QStringLiteral("realtimeInput")).toObject();
        kinds << (input.keys().isEmpty() ? QStringLiteral("?") : input.keys().first());
    }
    return kinds;
}

QByteArray FakeLiveTransport::sentAudio() const
{
    QByteArray audio;
    for (const QJsonObject& message : m_sent) {
        const QJsonObject chunk = message.value(QStringLiteral("realtimeInput"))
                                      .toObject()
                                      .value(QStringLiteral("audio"))
                                      .toObject();
        audio += QByteArray::fromBase64(chunk.value(QStringLiteral("data")).toString().toLatin1());
    }
    return audio;
}

} // namespace lumavert::test
