#include "core/history/SessionRetranscription.h"

#include "core/foundation/FileLayout.h"
#include "core/history/SessionFolderLock.h"

#include <QFileInfo>

namespace lumavert::SessionRetranscription {
namespace {
constexpr double kUnknownSpeechSeconds = 60;
} // namespace

double speechSeconds(const SessionMeta& meta, const QString& folder)
{
    if (meta.audioDurationSeconds)
        return *meta.audioDurationSeconds;
    return FileLayout::estimatedDuration(FileLayout::audioCAF(folder))
        .value_or(kUnknownSpeechSeconds);
}

QCoro::Task<TranscriptionOutcome> transcribe(std::shared_ptr<TranscriptionServicing> service,
    QString folder, SessionMeta meta, std::shared_ptr<SendLedger> ledger)
{
    // Arguments and the task are locals: some compilers mishandle temporaries in co_await.
    const double seconds = speechSeconds(meta, folder);
    QCoro::Task<TranscriptionOutcome> transcribing = service->transcribe(
        FileLayout::audioCAF(folder), seconds, DictationContext::forRecordedSession(meta),
        SendScope(std::move(ledger)), CancelToken());
    TranscriptionOutcome outcome = co_await transcribing;
    co_return outcome;
}

std::optional<SessionMeta> rewrite(HistoryStore& store, const QString& folder,
    const SessionMeta& known, const std::function<void(SessionMeta&)>& change)
{
    SessionFolderLock lock(folder);
    std::optional<SessionMeta> record = SessionMeta::read(folder);
    if (!record) {
        if (!QFileInfo(folder).isDir())
            return std::nullopt; // deleted meanwhile: no row for a folder that is gone
        record = known;
    }
    change(*record);
    record->write(folder); // a failure is logged there; the row still follows the record
    store.upsert(*record, folder);
    return record;
}

} // namespace lumavert::SessionRetranscription
