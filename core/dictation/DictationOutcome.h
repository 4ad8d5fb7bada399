#pragma once

#include <QString>

namespace lumavert {

// How a dictation that reached its end landed.
enum class DictationOutcome {
    inserted,
    awaitingChip,
    copiedToClipboard,
    heldForSecureField,
    queuedForRetry,
    silent,
    editFailed,
};

QString caseName(DictationOutcome outcome);

// The kind of silence the coordinator last found; kept beside the state so the application can
// explain a silent outcome.
enum class SilenceReason { noSpeech, nothingSaid, tooNoisy };

QString caseName(SilenceReason reason);

} // namespace lumavert
