#include "core/dictation/DictationOutcome.h"

namespace lumavert {

QString caseName(DictationOutcome outcome)
{
    switch (outcome) {
    case DictationOutcome::inserted:
        return QStringLiteral("inserted");
    case DictationOutcome::awaitingChip:
        return QStringLiteral("awaitingChip");
    case DictationOutcome::copiedToClipboard:
        return QStringLiteral("copiedToClipboard");
    case DictationOutcome::heldForSecureField:
        return QStringLiteral("heldForSecureField");
    case DictationOutcome::queuedForRetry:
        return QStringLiteral("queuedForRetry");
    case DictationOutcome::silent:
        return QStringLiteral("silent");
    case DictationOutcome::editFailed:
        return QStringLiteral("editFailed");
    }
    return {};
}

QString caseName(SilenceReason reason)
{
    switch (reason) {
    case SilenceReason::noSpeech:
        return QStringLiteral("noSpeech");
    case SilenceReason::nothingSaid:
        return QStringLiteral("nothingSaid");
    case SilenceReason::tooNoisy:
        return QStringLiteral("tooNoisy");
    }
    return {};
}

} // namespace lumavert
