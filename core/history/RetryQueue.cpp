#include "core/history/RetryQueue.h"

#include "base/Log.h"
#include "core/foundation/FileLayout.h"
#include "core/history/RecoveryScanner.h"
#include "core/history/SessionRetranscription.h"

#include <QFileInfo>
#include <QPointer>

namespace lumavert {

using Status = SessionMeta::Status;
using Kind = RetryQueue::ProcessResult::Kind;
using ErrorCase = TranscriptionError::Case;

RetryQueue::RetryQueue(std::shared_ptr<HistoryStore> store,
    std::shared_ptr<TranscriptionServicing> transcription, std::unique_ptr<NetworkMonitor> monitor,
    QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_transcription(std::move(transcription))
    , m_monitor(std::move(monitor))
{
}

void RetryQueue::start()
{
    connect(m_monitor.get(), &NetworkMonitor::pathUpdated, this, &RetryQueue::pathUpdated);
    m_monitor->start();
    drain();
}

void RetryQueue::pathUpdated(NetworkMonitor::PathStatus status)
{
    if (status != NetworkMonitor::PathStatus::satisfied) {
        m_lastPathSatisfied = false;
        return;
    }
    const bool wasSatisfied = std::exchange(m_lastPathSatisfied, true);
    if (!wasSatisfied) {
        qCInfo(Log::history).noquote() << QStringLiteral("RetryQueue: network restored — draining");
        drain();
    }
}

QCoro::Task<void> RetryQueue::drain()
{
    // Tested and set before the first suspension, so drains never overlap.
    if (m_draining)
        co_return;
    m_draining = true;
    QPointer<RetryQueue> self(this);
    const auto store = m_store;
    const auto transcription = m_transcription;

    int recovered = 0;
    const std::vector<DictationRecord> rows = store->retryCandidates();
    for (const DictationRecord& row : rows) {
        // Held in a local: some compilers mishandle temporaries in co_await.
        QCoro::Task<ProcessResult> processing = process(store, transcription, row);
        const ProcessResult result = co_await processing;
        if (!self)
            co_return;
        if (result.kind == Kind::recovered) {
            ++recovered;
        } else if (result.kind == Kind::stillOffline) {
            qCInfo(Log::history).noquote()
                << QStringLiteral("RetryQueue: still offline — pausing drain");
            break;
        } else if (result.kind == Kind::blocked) {
            qCCritical(Log::history).noquote()
                << QStringLiteral("RetryQueue: drain blocked (%1) — keeping queue intact")
                       .arg(result.error->caseName());
            if (recovered > 0)
                emit drained(recovered);
            emit drainBlocked(*result.error);
            m_draining = false;
            co_return;
        }
    }
    if (recovered > 0)
        emit drained(recovered);
    m_draining = false;
}

QCoro::Task<RetryQueue::RetryOutcome> RetryQueue::retry(DictationRecord row)
{
    if (m_draining)
        co_return RetryOutcome::busy;
    m_draining = true;
    QPointer<RetryQueue> self(this);
    QCoro::Task<ProcessResult> processing = process(m_store, m_transcription, std::move(row));
    const ProcessResult result = co_await processing;
    if (!self)
        co_return RetryOutcome::failed;
    m_draining = false;
    switch (result.kind) {
    case Kind::recovered:
        emit drained(1);
        co_return RetryOutcome::recovered;
    case Kind::stillOffline:
        co_return RetryOutcome::stillOffline;
    case Kind::failed:
        co_return RetryOutcome::failed;
    case Kind::skipped:
        co_return RetryOutcome::alreadyDone;
    case Kind::blocked:
        emit drainBlocked(*result.error);
        co_return RetryOutcome::blocked;
    }
    co_return RetryOutcome::failed;
}

namespace {

// How a failed transcription changes the record; nothing for the failures worth another try.
struct FailureEffect
{
    Kind kind;
    std::function<void(SessionMeta&)> change;
};

FailureEffect effectOf(const TranscriptionFailure& failure, const QString& sessionID)
{
    const auto* error = std::get_if<TranscriptionError>(&failure);
    if (!error) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("RetryQueue: unexpected error %1").arg(describeForLog(failure));
        return { Kind::failed, [](SessionMeta& m) {
                    m.status = Status::failed;
                    m.errorCode = QStringLiteral("retry_unexpected");
                } };
    }
    switch (error->kind()) {
    case ErrorCase::network:
    case ErrorCase::offline:
    case ErrorCase::rateLimitedTransient:
    case ErrorCase::timeout:
        return { Kind::stillOffline, {} };
    case ErrorCase::auth:
    case ErrorCase::rateLimitedDaily:
        return { Kind::blocked, {} };
    case ErrorCase::badRequest: {
        const QString message = error->message();
        qCCritical(Log::history).noquote()
            << QStringLiteral("RetryQueue: permanent failure for %1: %2")
                   .arg(sessionID, Log::priv(message));
        return { Kind::failed, [message](SessionMeta& m) {
                    m.status = Status::failed;
                    m.errorCode = QStringLiteral("bad_request");
                    m.errorMessage = message;
                } };
    }
    case ErrorCase::modelUnavailable: {
        const QString message = error->detail().value_or(
            QStringLiteral("model ") + error->model() + QStringLiteral(" not accessible"));
        return { Kind::failed, [message](SessionMeta& m) {
                    m.status = Status::failed;
                    m.errorCode = QStringLiteral("model");
                    m.errorMessage = message;
                } };
    }
    case ErrorCase::emptyTranscript:
    case ErrorCase::safetyBlocked:
    case ErrorCase::implausible:
    case ErrorCase::signedOut: {
        const QString code = QStringLiteral("retry_") + error->caseName();
        return { Kind::failed, [code](SessionMeta& m) {
                    m.status = Status::failed;
                    m.errorCode = code;
                } };
    }
    }
    return { Kind::failed, {} };
}

} // namespace

QCoro::Task<RetryQueue::ProcessResult> RetryQueue::process(std::shared_ptr<HistoryStore> store,
    std::shared_ptr<TranscriptionServicing> transcription, DictationRecord row)
{
    const QString folder = row.folderURL();
    if (!store->isSessionFolder(folder)) {
        qCWarning(Log::history).noquote()
            << QStringLiteral("RetryQueue: skipping %1, whose folder is no session folder")
                   .arg(row.id);
        co_return ProcessResult { Kind::skipped, std::nullopt };
    }
    const std::optional<SessionMeta> meta = SessionMeta::read(folder);
    if (!meta)
        co_return ProcessResult { Kind::skipped, std::nullopt };
    // Typed offline by on-device speech: the cloud hears the kept audio now, whatever was typed.
    const bool onDevice = meta->heardOnlyOnDevice();
    if (!onDevice
        && (meta->status == Status::inserted || meta->status == Status::awaitingChip
            || meta->status == Status::recovered))
        co_return ProcessResult { Kind::skipped, std::nullopt }; // the index was behind the record

    if (meta->rawTranscript && !onDevice) {
        SessionRetranscription::rewrite(*store, folder, *meta, [](SessionMeta& m) {
            m.status = Status::recovered;
            m.errorCode.reset();
        });
        co_return ProcessResult { Kind::recovered, std::nullopt };
    }
    // A FIFO or device in the recording's place is no audio, and reading it would hang.
    if (!QFileInfo(FileLayout::audioCAF(folder)).isFile()) {
        SessionRetranscription::rewrite(*store, folder, *meta, [](SessionMeta& m) {
            m.status = Status::failed;
            m.errorCode = QStringLiteral("audio_purged");
        });
        co_return ProcessResult { Kind::failed, std::nullopt };
    }

    if (RecoveryScanner::readingEndedTheProcess(folder)) {
        // A retry at an earlier launch died reading this audio; it stays on disk, unread.
        SessionRetranscription::rewrite(*store, folder, *meta, [](SessionMeta& m) {
            m.status = Status::failed;
            m.errorCode = RecoveryScanner::crashedCode;
        });
        RecoveryScanner::clearReading(folder);
        qCCritical(Log::history).noquote()
            << QStringLiteral("RetryQueue: %1 ended an earlier retry; not read again").arg(row.id);
        co_return ProcessResult { Kind::failed, std::nullopt };
    }

    auto ledger = std::make_shared<SendLedger>();
    if (!RecoveryScanner::markReading(folder))
        qCWarning(Log::history).noquote()
            << QStringLiteral("RetryQueue: could not mark %1 as being read").arg(row.id);
    QCoro::Task<TranscriptionOutcome> transcribing
        = SessionRetranscription::transcribe(transcription, folder, *meta, ledger);
    const TranscriptionOutcome outcome = co_await transcribing;
    RecoveryScanner::clearReading(folder);
    ProcessResult result;
    if (outcome) {
        SessionRetranscription::rewrite(*store, folder, *meta, [&](SessionMeta& m) {
            m.rawTranscript = outcome->rawTranscript;
            m.cleanedTranscript = outcome->cleanedTranscript;
            m.modelID = outcome->modelID;
            m.onDeviceModel.reset();
            m.status = Status::recovered;
        });
        result.kind = Kind::recovered;
    } else {
        const FailureEffect effect = effectOf(outcome.error(), row.id);
        // A failed second opinion leaves the on-device transcript as it was.
        if (effect.change && !onDevice)
            SessionRetranscription::rewrite(*store, folder, *meta, effect.change);
        result.kind = effect.kind;
        if (effect.kind == Kind::blocked)
            result.error = std::get<TranscriptionError>(outcome.error());
    }
    ledger->attachReceipt(folder, *store);
    co_return result;
}

} // namespace lumavert
