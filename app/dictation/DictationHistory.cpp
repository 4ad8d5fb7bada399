#include "app/dictation/DictationHistory.h"

#include "app/dictation/CloudRetryOffer.h"
#include "app/news/InsightsModel.h"
#include "app/pill/LandingText.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/cloud/GeminiClient.h"
#include "core/cloud/GeminiLimit.h"
#include "core/dictation/DictationCoordinator.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecoveryScanner.h"
#include "core/history/RetentionPolicy.h"
#include "core/history/RetryQueue.h"
#include "core/history/SessionMeta.h"
#include "core/insights/WritingToolsLog.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace lumavert {

DictationHistory::DictationHistory(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
{
}

DictationHistory::~DictationHistory()
{
    m_rateLimitDrain.cancel();
    storeReported();
}

void DictationHistory::start(DictationCoordinator& coordinator)
{
    QPointer<DictationHistory> self(this);
    NotificationCenter::defaultCenter().observe(
        geminiLimitReached(),
        [self](const QVariant& object) {
            const auto limit = object.toMap().value(QStringLiteral("limit")).value<GeminiLimit>();
            postTo(self, [self, limit] { self->m_lastRetryAfter = limit.retryAfter; });
        },
        this);

    // The first purge runs after the recovery scan; later ones every six hours.
    m_retentionTimer.setInterval(retentionIntervalSeconds * 1000);
    connect(&m_retentionTimer, &QTimer::timeout, this, &DictationHistory::purgeAudio);

    if (!m_services.store) {
        qCCritical(Log::history) << "HistoryStore unavailable — history features disabled";
        m_retentionTimer.start();
        return;
    }
    const std::shared_ptr<HistoryStore> store = m_services.store;
    // The weekly report can be opened from the status item before the first landing.
    InsightsModel::shared().setHistoryStore(store);
    InsightsModel::shared().reloadIfStale();
    connect(&coordinator, &DictationCoordinator::sessionDiscarded, this,
        [this, store](const QUuid& id) {
            // A record still on its way would bring the row back.
            std::erase_if(
                m_reported, [&id](const auto& reported) { return reported.second.id == id; });
            store->deleteRecord(id.toString(QUuid::WithoutBraces).toUpper(), false);
        });
    // The store is written a turn later, the records of a turn together, on its own queue: the
    // dictation's record changes in front of the steps that wait on it, the insertion first,
    // and a write there can wait long behind a page's read or another connection's lock.
    connect(&coordinator, &DictationCoordinator::sessionUpdated, this,
        [this](const SessionMeta& meta, const QString& folder) {
            const auto same = std::find_if(m_reported.begin(), m_reported.end(),
                [&folder](const auto& reported) { return reported.first == folder; });
            if (same != m_reported.end())
                same->second = meta;
            else
                m_reported.emplace_back(folder, meta);
            if (!std::exchange(m_storePosted, true))
                postTo(this, [this] { storeReported(); });
        });

    m_recoveryScanner = std::make_unique<RecoveryScanner>(store, m_services.transcription, m_clock);
    connect(m_recoveryScanner.get(), &RecoveryScanner::recovered, this,
        [this](const QString& text) { emit noticeReady(text, 4, Earcon::success); });
    m_retryQueue = std::make_unique<RetryQueue>(
        store, m_services.transcription, std::move(m_services.networkMonitor));
    connect(m_retryQueue.get(), &RetryQueue::drained, this, [this](int count) {
        emit noticeReady(LandingText::queueReady(count), 4, Earcon::success);
    });
    connect(m_retryQueue.get(), &RetryQueue::drainBlocked, this,
        [this](const TranscriptionError& error) {
            emit noticeReady(LandingText::drainBlocked(error), 5, std::nullopt);
        });
    if (m_services.offerMonitor) {
        m_cloudRetry
            = std::make_unique<CloudRetryOffer>(*m_retryQueue, std::move(m_services.offerMonitor));
        connect(&coordinator, &DictationCoordinator::sessionUpdated, m_cloudRetry.get(),
            &CloudRetryOffer::sessionUpdated);
        connect(
            m_cloudRetry.get(), &CloudRetryOffer::offerReady, this, &DictationHistory::offerReady);
    }

    [](QPointer<DictationHistory> owner) -> QCoro::Task<void> {
        co_await owner->m_recoveryScanner->scan();
        if (!owner)
            co_return;
        owner->m_retryQueue->start();
        if (owner->m_cloudRetry)
            owner->m_cloudRetry->start();
        owner->purgeAudio();
    }(self);
    m_retentionTimer.start();
}

void DictationHistory::drainAfterRateLimit()
{
    if (!m_retryQueue)
        return;
    m_rateLimitDrain.cancel();
    m_rateLimitDrain = CancelToken();
    const double wait = m_lastRetryAfter.value_or(rateLimitRetrySeconds);
    [](QPointer<DictationHistory> self, Clock& clock, CancelToken token,
        double seconds) -> QCoro::Task<void> {
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(qint64(seconds * 1000)), token);
        if (!slept || token.isCancelled() || !self || !self->m_retryQueue)
            co_return;
        qCInfo(Log::history) << "RetryQueue: rate limit over — draining";
        self->m_retryQueue->drainNow();
    }(QPointer(this), m_clock, m_rateLimitDrain, wait);
}

void DictationHistory::storeReported()
{
    m_storePosted = false;
    const std::vector<std::pair<QString, SessionMeta>> reported = std::exchange(m_reported, {});
    const std::shared_ptr<HistoryStore>& store = m_services.store;
    if (!store)
        return;
    const bool keepsAudio = SettingsStore().audioRetentionDays() >= 0;
    for (const auto& [folder, meta] : reported) {
        store->upsertInBackground(meta, folder);
        if (keepsAudio)
            continue;
        if ((meta.rawTranscript && !meta.heardOnlyOnDevice())
            || meta.status == SessionMeta::Status::silent) {
            QFile::remove(QDir(folder).filePath(QStringLiteral("audio.caf")));
            QFile::remove(QDir(folder).filePath(QStringLiteral("audio.flac")));
        }
    }
}

void DictationHistory::deleteAll(const std::optional<QString>& keep)
{
    // What was reported before is deleted with the rest, not written back after it.
    storeReported();
    // The writing-tools uses count as history for the insights.
    WritingToolsLog::inDataRoot().clear();
    if (m_services.store) {
        m_services.store->deleteAll(true, keep);
        return;
    }
    const QDir recordings(FileLayout::recordingsFolder());
    for (const QString& name : recordings.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = recordings.filePath(name);
        if (folder != keep && HistoryStore::isSessionFolder(folder, recordings.path()))
            (void)QDir(folder).removeRecursively();
    }
}

void DictationHistory::purgeAudio()
{
    const QString recordings = QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("recordings"));
    const qint64 days = SettingsStore().audioRetentionDays();
    (void)runInPool([recordings, days, now = m_clock.now()] {
        RetentionPolicy { int(days) }.purge(recordings, now);
    });
}

} // namespace lumavert
