#pragma once

#include "app/pill/EarconPlayer.h"
#include "app/pill/PillAction.h"
#include "base/CancelToken.h"
#include "core/history/SessionMeta.h"
#include "platform/Clock.h"
#include "platform/NetworkMonitor.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

class CloudRetryOffer;
class DictationCoordinator;
class HistoryStore;
class RecoveryScanner;
class RetryQueue;
class TranscriptionServicing;

// The history of the dictations: every session the coordinator reports goes into the store,
// sessions left behind by a crash are recovered, failed ones wait in the retry queue, and old
// audio is purged. What it has to say goes out as notices for the pill. Main thread.
class DictationHistory final : public QObject
{
    Q_OBJECT

public:
    using Earcon = EarconPlayer::Earcon;

    static constexpr int retentionIntervalSeconds = 21'600;
    // How long the retry queue waits after a transient rate limit with no stated wait.
    static constexpr double rateLimitRetrySeconds = 60;

    struct Services
    {
        // Null when the store could not be opened: history features are off.
        std::shared_ptr<HistoryStore> store;
        std::shared_ptr<TranscriptionServicing> transcription;
        // What the retry queue waits on to drain.
        std::unique_ptr<NetworkMonitor> networkMonitor;
        Clock* clock = nullptr;
        // What the pill's offer to hear an offline dictation again waits on; none: no offer.
        std::unique_ptr<NetworkMonitor> offerMonitor = nullptr;
    };

    explicit DictationHistory(Services services, QObject* parent = nullptr);
    ~DictationHistory() override;

    // Follows the coordinator's sessions, then recovers, starts the retry queue and purges.
    void start(DictationCoordinator& coordinator);
    // One drain once the rate limit's wait is over; a later limit replaces the wait.
    void drainAfterRateLimit();
    // Every history row and session folder goes, but `keep`'s.
    void deleteAll(const std::optional<QString>& keep);

    std::shared_ptr<HistoryStore> store() const { return m_services.store; }
    // Null until started, and without a store.
    RetryQueue* retryQueue() const { return m_retryQueue.get(); }

signals:
    // A notice to show once no dictation runs.
    void noticeReady(const QString& text, double seconds, std::optional<Earcon> sound);
    // A notice with the pill's button to act on it.
    void offerReady(const QString& text, PillAction action, double seconds);

private:
    void purgeAudio();
    // Writes the records the coordinator reported since the last turn into the store.
    void storeReported();

    Services m_services;
    Clock& m_clock;
    std::unique_ptr<RecoveryScanner> m_recoveryScanner;
    std::unique_ptr<RetryQueue> m_retryQueue;
    std::unique_ptr<CloudRetryOffer> m_cloudRetry;
    QTimer m_retentionTimer;
    CancelToken m_rateLimitDrain;
    std::optional<double> m_lastRetryAfter;
    // The newest record of each folder reported and not yet in the store, in report order.
    std::vector<std::pair<QString, SessionMeta>> m_reported;
    bool m_storePosted = false;
};

} // namespace lumavert
