#pragma once

#include "core/cloud/LiveTranslateProtocol.h"
#include "core/cloud/LiveTransport.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;

// What a live translation shows the user.
struct TranslateStatus
{
    enum class Kind { failed, off, waiting, connecting, live };
    Kind kind = Kind::off;
    // The text shown for `failed`.
    QString message;

    static TranslateStatus failed(QString text) { return { Kind::failed, std::move(text) }; }
    static TranslateStatus off() { return { Kind::off, {} }; }
    static TranslateStatus waiting() { return { Kind::waiting, {} }; }
    static TranslateStatus connecting() { return { Kind::connecting, {} }; }
    static TranslateStatus live() { return { Kind::live, {} }; }
    bool operator==(const TranslateStatus&) const = default;
};

// The network side of one live translation: gates the call audio by its level, lifts quiet
// speech, and keeps a socket to the translation model open only while people speak (the first
// voice opens one, 20 s without voice closes it), resuming the model's session across sockets,
// replacing one the server is about to close, and backing off after failed attempts.
//
// Lives on one thread (the main thread); only `feed` may be called from another.
class TranslateSession final : public QObject
{
    Q_OBJECT
public:
    // A fresh transport for each connection, carrying the user's key.
    using Connector = std::function<std::shared_ptr<LiveTransport>()>;
    using Event = LiveTranslateProtocol::Event;

    static constexpr int levelWindow = 120;
    static constexpr double minimumThreshold = 12;
    static constexpr qint64 silenceCloseMs = 20000;
    static constexpr int heldWhileIdle = 4;
    static constexpr int heldWhileConnecting = 40;
    static constexpr qint64 setupPollMs = 20;
    static constexpr qint64 setupWaitMs = 10000;
    static constexpr qint64 replacedCloseMs = 8000;
    static constexpr int failuresBeforeShown = 3;

    TranslateSession(QString target, Connector connector, Clock& clock, QObject* parent = nullptr);
    ~TranslateSession() override;

    // Any thread: queues the chunk and hands it over in order.
    void feed(const QByteArray& chunk);
    // One chunk of 16-bit 16 kHz mono call audio.
    void send(const QByteArray& chunk);
    // Ends the session for good.
    void stop();

    static double level(const QByteArray& chunk);
    static QByteArray amplify(const QByteArray& chunk, double gain);
    static QString errorText(const QString& reason);
    // The delay before the next attempt after this many failures in a row.
    static qint64 retryDelayMs(int failures);

    // For tests.
    bool isLive() const { return m_live != nullptr; }
    int connections() const { return m_connections; }
    int heldCount() const { return int(m_held.size()); }
    double voiceLevel() const { return m_voiceLevel; }

signals:
    void chunksQueued();
    // Heard and translated text, on the session's thread.
    void eventArrived(const TranslateSession::Event& event);
    void statusChanged(const TranslateStatus& status);

private:
    QCoro::Task<void> connect(QString reason);
    QCoro::Task<void> receive(std::shared_ptr<LiveTransport> connection, int number);
    QCoro::Task<void> pump();
    void idle();
    void connectionFailed(const std::shared_ptr<LiveTransport>& connection, const QString& reason);
    void report(const TranslateStatus& status);
    void trimHeld();
    void drainFed();
    qint64 nowMs() const;

    QString m_target;
    Connector m_connector;
    Clock& m_clock;
    std::shared_ptr<LiveTransport> m_live;
    int m_liveID = 0;
    QSet<int> m_ready;
    int m_connections = 0;
    bool m_connecting = false;
    std::deque<QByteArray> m_held;
    // Messages for the live connection, sent one at a time in order.
    std::deque<QByteArray> m_outbox;
    bool m_pumping = false;
    std::optional<QString> m_handle;
    std::optional<qint64> m_lastVoiceMs;
    int m_failures = 0;
    qint64 m_retryAfterMs = 0;
    bool m_stopped = false;
    std::deque<double> m_levels;
    double m_voiceLevel = 0;
    // Why each connection's receive ended, for a setup that never came.
    std::vector<std::pair<int, QString>> m_endings;

    std::mutex m_fedLock;
    std::deque<QByteArray> m_fed;
    bool m_handOffPosted = false;
};

} // namespace lumavert
