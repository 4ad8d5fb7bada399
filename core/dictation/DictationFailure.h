#pragma once

#include "base/TranscriptionServicing.h"

#include <QString>

#include <optional>

namespace lumavert {

// Why a dictation failed. It carries no sentence: the application chooses the words it shows.
enum class DictationFailure {
    audio,
    noMicrophone,
    noAudio,
    network,
    auth,
    modelAccess,
    badRequest,
    rateLimited,
    quotaExhausted,
    timeout,
    validation,
    safetyBlocked,
    storage,
    signedOut,
};

QString caseName(DictationFailure failure);

// The failure recorded for a failed transcription. Anything that is not a transcription error
// (an unreadable file, cancellation, a decoding fault) counts as `network`, except a file that
// could not be written here, which is `storage`.
DictationFailure dictationFailureFrom(const TranscriptionError& error);
DictationFailure dictationFailureFrom(const TranscriptionFailure& failure);

} // namespace lumavert
