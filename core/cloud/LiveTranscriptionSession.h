#pragma once

#include "base/SendScope.h"
#include "core/cloud/LiveError.h"
#include "core/cloud/LiveProtocol.h"
#include "core/cloud/LiveTransport.h"
#include "core/cloud/PCMRing.h"
#include "platform/Clock.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace lumavert {

// How a live transcription ended: the joined final transcript, or why it cannot be used (the
// dictation is then uploaded instead).
struct LiveOutcome
{
    enum class Case { completed, unusable };
    Case kind = Case::unusable;
    // The transcript of `completed`, the reason of `unusable`.
    QString text;

    static LiveOutcome completed(const QString& text) { return { Case::completed, text }; }
    static LiveOutcome unusable(const QString& reason) { return { Case::unusable, reason }; }
    bool operator==(const LiveOutcome&) const = default;
};

// One live transcription for one dictation: opens the socket, sends the setup and waits for the
// server to accept it, streams the captured PCM as it comes, marks the end of speech, collects the
// interim and final transcripts and decides whether the streamed transcript can be used.
//
// Lives on the main thread. `enqueue()` alone may be called from the capture's queue; it only
// queues the chunk and never waits for the network.
class LiveTranscriptionSession : public QObject
{
    Q_OBJECT

public:
    // Why the session could not open: the live errors, or the transport's own (its description).
    using StartError = std::variant<LiveError, QString>;

    static constexpr int screenTermBytes = 700;
    static constexpr qint64 flushLimitMs = 2000;
    static constexpr qint64 flushPollMs = 20;
    static constexpr qint64 settlePollMs = 30;
    static constexpr qint64 quietAfterTurnCompleteMs = 200;
    static constexpr qint64 quietAfterFinalMs = 1200;
    static constexpr qint64 giveUpHeardMs = 1500;
    static constexpr qint64 giveUpSilentMs = 700;

    LiveTranscriptionSession(std::shared_ptr<LiveTransport> transport, LiveSetup setup,
        std::shared_ptr<PCMRing> ring, Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~LiveTranscriptionSession() override;

    // Any thread. Chunks queued before the setup is confirmed go out right after activityStart.
    void enqueue(const QByteArray& chunk);
    // `extraVocabulary`: terms read from the screen; those that fit the budget join the setup.
    QCoro::Task<tl::expected<void, StartError>> start(
        double setupTimeout, QStringList extraVocabulary, SendScope scope = {});
    // Never fails; leaves the session closed unless the setup was never confirmed.
    QCoro::Task<LiveOutcome> finish(double deadline);
    void abort();
    void cancel() { abort(); }
    // Bytes of audio the socket took so far.
    qint64 acceptedBytes() const;
    // The newest interim transcript (emptied by every final).
    QString latestPartial() const { return m_latestPartial; }

signals:
    // Interim transcripts as they come; a slow reader only needs the newest.
    void partialTranscript(const QString& text);
    // No more partials: the session closed.
    void partialsFinished();
    // Internal: a command was queued for the send loop.
    void commandQueued();

private:
    enum class Command { pcmAvailable, endActivity };

    void startReceiving();
    QCoro::Task<void> runSendLoop();
    QCoro::Task<void> runReceiveLoop();
    std::optional<Command> takeCommand();
    void fail(const QString& text);
    void mark(const QString& name);
    void logDecision(const QString& reason);
    qint64 nowMs() const { return m_clock.monotonicMs(); }

    std::shared_ptr<LiveTransport> m_transport;
    LiveSetup m_setup;
    std::shared_ptr<PCMRing> m_ring;
    Clock& m_clock;

    mutable std::mutex m_commandLock;
    std::deque<Command> m_commands;
    bool m_commandsFinished = false;
    bool m_wakePending = false;

    QStringList m_finals;
    QString m_latestPartial;
    // Monotonic milliseconds; "the distant past" is no time at all.
    std::optional<qint64> m_lastFrameAt;
    bool m_activityEndSent = false;
    bool m_turnCompleteAfterEnd = false;
    qint64 m_turnCompleteAt = 0;
    int m_finalsAfterEnd = 0;
    bool m_heardAnything = false;
    std::optional<QString> m_failure;
    bool m_didSetup = false;
    bool m_activityEndFlushed = false;
    bool m_closed = false;
    std::optional<QUuid> m_traceID;
    qint64 m_maxGapAfterEndMs = 0;
    // Where the send loop waits for its next command.
    struct Wake;
    std::shared_ptr<Wake> m_wake;
};

// The finals joined with single spaces, except after a line break and between two characters of
// scripts written without spaces.
QString joinLiveFinals(const QStringList& finals);

} // namespace lumavert
