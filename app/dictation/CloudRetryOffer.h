#pragma once

#include "app/pill/PillAction.h"
#include "core/history/RetryQueue.h"
#include "core/history/SessionMeta.h"
#include "platform/NetworkMonitor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// Once the network comes back, offers in the pill to hear the last dictation again with the
// cloud when it was typed by the computer's own speech model while offline. The pill's Retry
// goes through the retry queue, as History's Retry does. Main thread.
class CloudRetryOffer final : public QObject
{
    Q_OBJECT
public:
    static constexpr double offerSeconds = 8;
    static inline const QString offerText
        = QStringLiteral("You're back online. Your last dictation was typed offline.");

    CloudRetryOffer(
        RetryQueue& queue, std::unique_ptr<NetworkMonitor> monitor, QObject* parent = nullptr);
    ~CloudRetryOffer() override;

    // Watches the network and the pill's buttons.
    void start();
    // Each session the coordinator reports; the newest one decides what is offered.
    void sessionUpdated(const SessionMeta& meta, const QString& folder);
    // The pill's Retry: nothing when no offer stands.
    void accept();

    bool hasCandidate() const { return m_candidate.has_value(); }

signals:
    void offerReady(const QString& text, PillAction action, double seconds);

private:
    struct Candidate
    {
        SessionMeta meta;
        QString folder;
    };

    void pathUpdated(NetworkMonitor::PathStatus status);

    QPointer<RetryQueue> m_queue;
    std::unique_ptr<NetworkMonitor> m_monitor;
    std::optional<Candidate> m_candidate;
    // Nothing until the first report: a start while online is no return of the network.
    std::optional<bool> m_online;
    bool m_offered = false;
    quint64 m_observer = 0;
};

} // namespace lumavert
