#include "core/dictation/CancelledSession.h"

#include "base/Log.h"

#include <QDir>

namespace lumavert {

void CancelledSession::end(const DictationRun::Record& record)
{
    DictationRun& run = this->run();
    if (auto engine = std::exchange(run.capture.engine, nullptr)) {
        auto stopEngine
            = [](std::shared_ptr<AudioCapturing> held) -> QCoro::Task<AudioCaptureResult> {
            co_return co_await held->stop();
        };
        SharedTask<AudioCaptureResult> stop(stopEngine(engine));
        run.capture.stopping = stop;
        awaitStop(hostRef(), heldRun(), stop, record);
    } else if (run.capture.stopping) {
        // The trailing capture sees the cancel and stops short.
        awaitStop(hostRef(), heldRun(), *run.capture.stopping, record);
    } else {
        finish(host(), heldRun(), std::nullopt, record);
    }
}

QCoro::Task<void> CancelledSession::awaitStop(DictationStageHost::Ref self,
    std::shared_ptr<DictationRun> run, SharedTask<AudioCaptureResult> stop,
    DictationRun::Record record)
{
    const AudioCaptureResult result = co_await stop;
    if (!self)
        co_return;
    finish(*self, run, result, record);
    run->capture.stopping.reset();
}

void CancelledSession::finish(DictationStageHost& host, const std::shared_ptr<DictationRun>& run,
    const std::optional<AudioCaptureResult>& result, const DictationRun::Record& record)
{
    const double duration
        = result ? result->durationSeconds : record.meta.audioDurationSeconds.value_or(0.0);
    const bool keep = record.meta.rawTranscript.has_value() || duration >= 10.0;

    if (keep) {
        SessionMeta meta = record.meta;
        // The ledger is this dictation's own, so a later dictation started meanwhile takes
        // nothing from it.
        const std::vector<SentItem> taken = run->ledger->drain();
        if (!taken.empty()) {
            DictationReceipt receipt = meta.sent.value_or(DictationReceipt({}, false));
            receipt.append(taken);
            meta.sent = receipt;
        }
        meta.status = SessionMeta::Status::cancelled;
        if (!meta.audioDurationSeconds)
            meta.audioDurationSeconds = duration;
        meta.writeInBackground(record.folder);
        host.recordWritten(meta, record.folder);
    } else {
        SessionMeta::discardPendingWrites(record.folder);
        QDir folder(record.folder);
        if (folder.exists() && !folder.removeRecursively())
            qCWarning(Log::session()).noquote()
                << QStringLiteral("could not remove the cancelled session's folder %1")
                       .arg(Log::priv(record.folder));
        host.sessionRemoved(record.id);
    }

    host.endRun(run);
}

} // namespace lumavert
