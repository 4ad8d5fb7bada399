#pragma once

#include <QString>

#include <optional>

namespace lumavert {

class TranscriptionError;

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

// The failure recorded for a failed transcription.
DictationFailure dictationFailureFrom(const TranscriptionError& error);

} // namespace lumavert
