// The end of a cancelled session: kept as a cancelled entry when it holds something worth
// keeping, otherwise removed without a trace.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"

#include <QDir>

namespace lumavert {

QCoro::Task<void> DictationCoordinator::awaitCancelledStop(
    SharedTask<AudioCaptureResult> stop, Session session, std::shared_ptr<SendLedger> ledger)
{
    QPointer<DictationCoordinator> self(this);
    const AudioCaptureResult result = co_await stop;
    if (!self)
        co_return;
    self->finishCancelledSession(result, session, ledger);
    self->clearPendingStop(session.id);
}

void DictationCoordinator::finishCancelledSession(const std::optional<AudioCaptureResult>& result,
    const Session& session, const std::shared_ptr<SendLedger>& ledger)
{
    const double duration
        = result ? result->durationSeconds : session.meta.audioDurationSeconds.value_or(0.0);
    const bool keep = session.meta.rawTranscript.has_value() || duration >= 10.0;
    const bool stillOurs = !m_run || m_run->record.id == session.id;

    if (keep) {
        SessionMeta meta = session.meta;
        if (stillOurs) {
            const std::vector<SentItem> taken = ledger->drain();
            if (!taken.empty()) {
                DictationReceipt receipt = meta.sent.value_or(DictationReceipt({}, false));
                receipt.append(taken);
                meta.sent = receipt;
            }
        }
        meta.status = SessionMeta::Status::cancelled;
        if (!meta.audioDurationSeconds)
            meta.audioDurationSeconds = duration;
        meta.writeInBackground(session.folder);
        emit sessionUpdated(meta, session.folder);
    } else {
        SessionMeta::discardPendingWrites(session.folder);
        QDir folder(session.folder);
        if (folder.exists() && !folder.removeRecursively())
            qCWarning(Log::session()).noquote()
                << QStringLiteral("could not remove the cancelled session's folder %1")
                       .arg(Log::priv(session.folder));
        emit sessionDiscarded(session.id);
    }

    if (m_run && m_run->record.id == session.id)
        setSession(std::nullopt);
}

} // namespace lumavert
