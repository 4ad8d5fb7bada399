#include "app/dictation/CloudRetryOffer.h"

#include "app/pill/RestingPill.h"
#include "base/Log.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/DictationRecord.h"

#include <QFileInfo>

namespace lumavert {

CloudRetryOffer::CloudRetryOffer(
    RetryQueue& queue, std::unique_ptr<NetworkMonitor> monitor, QObject* parent)
    : QObject(parent)
    , m_queue(&queue)
    , m_monitor(std::move(monitor))
{
}

CloudRetryOffer::~CloudRetryOffer()
{
    if (m_observer)
        NotificationCenter::defaultCenter().remove(m_observer);
}

void CloudRetryOffer::start()
{
    m_observer = NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification,
        [self = QPointer(this)](const QVariant& object) {
            if (self && object.toString() == rawValue(PillAction::retryWithCloud))
                self->accept();
        },
        this);
    connect(m_monitor.get(), &NetworkMonitor::pathUpdated, this, &CloudRetryOffer::pathUpdated);
    m_monitor->start();
}

void CloudRetryOffer::sessionUpdated(const SessionMeta& meta, const QString& folder)
{
    using Status = SessionMeta::Status;
    const bool sameSession = m_candidate && m_candidate->meta.id == meta.id;
    if (meta.heardOnlyOnDevice() && meta.status != Status::cancelled) {
        if (!sameSession)
            m_offered = false;
        m_candidate = Candidate { meta, folder };
        return;
    }
    // A newer dictation is the last one now; the same one heard by the cloud needs no retry.
    m_candidate.reset();
    m_offered = false;
}

void CloudRetryOffer::pathUpdated(NetworkMonitor::PathStatus status)
{
    const bool online = status == NetworkMonitor::PathStatus::satisfied;
    const std::optional<bool> before = std::exchange(m_online, online);
    if (!online || !before || *before || !m_candidate || m_offered)
        return;
    // Retry hears the kept recording: without it there is nothing to offer.
    if (!QFileInfo(FileLayout::audioCAF(m_candidate->folder)).isFile())
        return;
    m_offered = true;
    qCInfo(Log::history).noquote()
        << QStringLiteral("CloudRetryOffer: network back — offering the cloud for %1")
               .arg(SessionMeta::idText(m_candidate->meta.id));
    emit offerReady(offerText, PillAction::retryWithCloud, offerSeconds);
}

void CloudRetryOffer::accept()
{
    if (!m_candidate || !m_queue)
        return;
    [](QPointer<CloudRetryOffer> self, QPointer<RetryQueue> queue, DictationRecord row,
        QUuid id) -> QCoro::Task<void> {
        QCoro::Task<RetryQueue::RetryOutcome> retrying = queue->retry(std::move(row));
        const RetryQueue::RetryOutcome outcome = co_await retrying;
        if (!self || !self->m_candidate || self->m_candidate->meta.id != id)
            co_return;
        // Offline again, or another retry running: the offer comes back with the network.
        if (outcome == RetryQueue::RetryOutcome::stillOffline
            || outcome == RetryQueue::RetryOutcome::busy) {
            self->m_offered = false;
            co_return;
        }
        self->m_candidate.reset();
    }(QPointer(this), m_queue, DictationRecord(m_candidate->meta, m_candidate->folder),
                      m_candidate->meta.id);
}

} // namespace lumavert
