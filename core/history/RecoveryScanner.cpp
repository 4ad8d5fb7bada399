#include "core/history/RecoveryScanner.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/FileLayout.h"
#include "core/history/SessionMetaWriter.h"
#include "core/history/SessionRetranscription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <qcoro/qcorofuture.h>

namespace lumavert {

using Status = SessionMeta::Status;

namespace {

const QString kReadingMarker = QStringLiteral("recovery-reading");

QString markerPath(const QString& folder)
{
    return folder + QLatin1Char('/') + kReadingMarker;
}

} // namespace

bool RecoveryScanner::markReading(const QString& sessionFolder)
{
    QSaveFile file(markerPath(sessionFolder));
    return file.open(QIODevice::WriteOnly) && file.commit();
}

void RecoveryScanner::clearReading(const QString& sessionFolder)
{
    QFile::remove(markerPath(sessionFolder));
}

bool RecoveryScanner::readingEndedTheProcess(const QString& sessionFolder)
{
    return QFileInfo::exists(markerPath(sessionFolder));
}

RecoveryScanner::RecoveryScanner(std::shared_ptr<HistoryStore> store,
    std::shared_ptr<TranscriptionServicing> transcription, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_transcription(std::move(transcription))
    , m_clock(clock)
{
}

QCoro::Task<void> RecoveryScanner::scan()
{
    QPointer<RecoveryScanner> self(this);
    const std::shared_ptr<HistoryStore> store = m_store;
    const QDateTime scanStarted = m_clock.now();

    // The index must reflect every folder on disk before it is asked; off the main thread.
    // Awaited values are held in locals: some compilers mishandle temporaries in co_await.
    QFuture<void> reindexed = runInPool([store] {
        const QString recordings = store->recordingsFolder();
        store->reindex(recordings);
        // A copy a killed write left keeps what a later rewrite of the record removes.
        for (const QFileInfo& entry :
            QDir(recordings)
                .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
            SessionMetaWriter::removeLeftovers(entry.absoluteFilePath());
    });
    co_await reindexed;
    if (!self)
        co_return;

    const std::vector<DictationRecord> unfinished = store->unfinished();
    std::vector<DictationRecord> rows;
    for (const DictationRecord& row : unfinished) {
        if (row.startedAt < scanStarted)
            rows.push_back(row);
    }
    if (rows.empty())
        co_return;
    qCInfo(Log::history).noquote()
        << QStringLiteral("RecoveryScanner: %1 interrupted session(s) found").arg(rows.size());

    for (size_t position = 0; position < rows.size(); ++position) {
        const DictationRecord& row = rows[position];
        const QString folder = row.folderURL();
        if (!store->isSessionFolder(folder)) {
            qCWarning(Log::history).noquote()
                << QStringLiteral("RecoveryScanner: skipping %1, whose folder is no session folder")
                       .arg(row.id);
            continue;
        }
        const std::optional<SessionMeta> meta = SessionMeta::read(folder);
        if (!meta)
            continue; // damaged record: offered again at the next launch

        if (readingEndedTheProcess(folder)) {
            // The audio stays on disk for the user; only this session is given up.
            SessionRetranscription::rewrite(*store, folder, *meta, [](SessionMeta& m) {
                m.status = Status::failed;
                m.errorCode = crashedCode;
            });
            clearReading(folder);
            qCCritical(Log::history).noquote()
                << QStringLiteral("RecoveryScanner: %1 ended the last recovery; not read again")
                       .arg(row.id);
        } else if (meta->rawTranscript) {
            SessionRetranscription::rewrite(
                *store, folder, *meta, [](SessionMeta& m) { m.status = Status::recovered; });
            if (position == 0)
                notifyRecovered();
        } else if (!QFileInfo(FileLayout::audioCAF(folder)).isFile()) {
            // Missing, or a FIFO or device in the recording's place, whose read would hang.
            SessionRetranscription::rewrite(*store, folder, *meta, [](SessionMeta& m) {
                m.status = Status::failed;
                m.errorCode = QStringLiteral("no_audio_file");
            });
        } else if (position != 0) {
            SessionRetranscription::rewrite(*store, folder, *meta, [](SessionMeta& m) {
                m.status = Status::queuedForRetry;
                if (!m.errorCode)
                    m.errorCode = QStringLiteral("recovered");
            });
        } else {
            QCoro::Task<void> recovering = recoverNewest(row, *meta, folder);
            co_await recovering;
            if (!self)
                co_return;
        }
    }
}

QCoro::Task<void> RecoveryScanner::recoverNewest(
    DictationRecord row, SessionMeta meta, QString folder)
{
    QPointer<RecoveryScanner> self(this);
    const std::shared_ptr<HistoryStore> store = m_store;
    auto ledger = std::make_shared<SendLedger>();
    if (!markReading(folder))
        qCWarning(Log::history).noquote()
            << QStringLiteral("RecoveryScanner: could not mark %1 as being read").arg(row.id);
    QCoro::Task<TranscriptionOutcome> transcribing
        = SessionRetranscription::transcribe(m_transcription, folder, meta, ledger);
    const TranscriptionOutcome outcome = co_await transcribing;
    clearReading(folder);

    // The result is kept even when the scanner went away meanwhile.
    if (outcome) {
        SessionRetranscription::rewrite(*store, folder, meta, [&](SessionMeta& m) {
            m.rawTranscript = outcome->rawTranscript;
            m.cleanedTranscript = outcome->cleanedTranscript;
            m.modelID = outcome->modelID;
            m.status = Status::recovered;
        });
        if (self)
            notifyRecovered();
        qCInfo(Log::history).noquote()
            << QStringLiteral("RecoveryScanner: recovered %1").arg(row.id);
    } else {
        SessionRetranscription::rewrite(
            *store, folder, meta, [](SessionMeta& m) { m.status = Status::queuedForRetry; });
        qCCritical(Log::history).noquote()
            << QStringLiteral("RecoveryScanner: recovery transcription failed — queued (%1)")
                   .arg(describeForLog(outcome.error()));
    }
    ledger->attachReceipt(folder, *store);
}

void RecoveryScanner::notifyRecovered()
{
    emit recovered(recoveredNotice);
}

} // namespace lumavert
