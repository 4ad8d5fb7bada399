#pragma once

#include "base/CancelToken.h"
#include "base/DictationContext.h"
#include "base/Log.h"
#include "base/SendScope.h"
#include "base/TranscriptionError.h"
#include "base/TranscriptionResult.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <variant>

namespace lumavert {

// A failure outside the transcription cases: an unreadable file, an encoder error, cancellation.
struct OtherTranscriptionFailure
{
    QString description;
    // A file the upload needs could not be written here (a full disk): nothing was sent.
    bool diskFull = false;
    bool operator==(const OtherTranscriptionFailure&) const = default;
};

using TranscriptionFailure = std::variant<TranscriptionError, OtherTranscriptionFailure>;
using TranscriptionOutcome = tl::expected<TranscriptionResult, TranscriptionFailure>;

// The case name of a transcription error, or the description of another failure; for logs.
inline QString describe(const TranscriptionFailure& failure)
{
    if (const auto* error = std::get_if<TranscriptionError>(&failure))
        return error->caseName();
    return std::get<OtherTranscriptionFailure>(failure).description;
}

// The same for a log line: a case name as it is, another failure's own words (a path, a
// server's text) as a private value.
inline QString describeForLog(const TranscriptionFailure& failure)
{
    if (std::holds_alternative<TranscriptionError>(failure))
        return describe(failure);
    return Log::priv(describe(failure));
}

// Turns one recorded session into text. Implementations send each request to the user's own key
// or to the signed-in account, and record every request they make in the scope's ledger.
class TranscriptionServicing
{
public:
    virtual ~TranscriptionServicing() = default;

    // `audioPath`: the session's "audio.caf"; `durationSeconds`: the recorded speech seconds.
    virtual QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel)
        = 0;
};

} // namespace lumavert
