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

// Why a silent dictation was silent; its landing carries it so the application can explain the
// outcome.
enum class SilenceReason { noSpeech, nothingSaid, tooNoisy };

QString caseName(SilenceReason reason);

} // namespace lumavert
