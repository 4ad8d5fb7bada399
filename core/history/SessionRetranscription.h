#pragma once

#include "base/TranscriptionServicing.h"
#include "core/history/HistoryStore.h"
#include "core/history/SendLedger.h"
#include "core/history/SessionMeta.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// What recovery and the retry queue share: transcribing a stored session again, and rewriting
// its record.
namespace SessionRetranscription {

// The record's audio duration; else the estimate from the size of "audio.caf"; else 60.
double speechSeconds(const SessionMeta& meta, const QString& folder);

// Transcribes the folder's "audio.caf" with the record's context, recording what is sent into
// `ledger`.
QCoro::Task<TranscriptionOutcome> transcribe(std::shared_ptr<TranscriptionServicing> service,
    QString folder, SessionMeta meta, std::shared_ptr<SendLedger> ledger);

// Under the folder's lock: re-reads the record (keeping `known` when it no longer reads),
// applies `change`, writes the record and upserts its row. Another writer's fields between
// the first read and now are kept. Nothing happens when the folder itself is gone.
std::optional<SessionMeta> rewrite(HistoryStore& store, const QString& folder,
    const SessionMeta& known, const std::function<void(SessionMeta&)>& change);

} // namespace SessionRetranscription
} // namespace lumavert
