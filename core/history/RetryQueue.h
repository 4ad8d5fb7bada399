#pragma once

#include "base/TranscriptionServicing.h"
#include "core/history/HistoryStore.h"
#include "platform/NetworkMonitor.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// Transcribes again the sessions that could not reach the network, when it comes back and when
// the user asks for one. Its content is the history's retry candidates; it keeps no list, no
// attempt count and no timer. Everything runs on the main thread; at most one drain or single
// retry works at a time.
class RetryQueue final : public QObject
{
    Q_OBJECT
public:
    enum class RetryOutcome { recovered, stillOffline, blocked, failed, alreadyDone, busy };

    // The result of one attempt.
    struct ProcessResult
    {
        enum class Kind { blocked, recovered, stillOffline, failed, skipped };
        Kind kind = Kind::skipped;
        std::optional<TranscriptionError> error; // with `blocked`
    };

    RetryQueue(std::shared_ptr<HistoryStore> store,
        std::shared_ptr<TranscriptionServicing> transcription,
        std::unique_ptr<NetworkMonitor> monitor, QObject* parent = nullptr);

    // Watches the network and starts a drain.
    void start();
    // One drain now, as a network change would start it; nothing when one runs.
    void drainNow() { drain(); }
    // Tries one history row now.
    QCoro::Task<RetryOutcome> retry(DictationRecord row);

    bool isDraining() const { return m_draining; }

signals:
    // With the number of sessions a drain recovered (never 0), or 1 after a single retry.
    void drained(int count);
    // A retry met an error that retrying cannot cure (the key was rejected, the daily quota is
    // used up).
    void drainBlocked(const TranscriptionError& error);

private:
    void pathUpdated(NetworkMonitor::PathStatus status);
    QCoro::Task<void> drain();
    static QCoro::Task<ProcessResult> process(std::shared_ptr<HistoryStore> store,
        std::shared_ptr<TranscriptionServicing> transcription, DictationRecord row);

    std::shared_ptr<HistoryStore> m_store;
    std::shared_ptr<TranscriptionServicing> m_transcription;
    std::unique_ptr<NetworkMonitor> m_monitor;
    bool m_draining = false;
    bool m_lastPathSatisfied = false;
};

} // namespace lumavert
