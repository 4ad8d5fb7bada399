#include "core/dictation/DictationFailure.h"

#include "base/TranscriptionError.h"

namespace lumavert {

QString caseName(DictationFailure failure)
{
    switch (failure) {
    case DictationFailure::audio:
        return QStringLiteral("audio");
    case DictationFailure::noMicrophone:
        return QStringLiteral("noMicrophone");
    case DictationFailure::noAudio:
        return QStringLiteral("noAudio");
    case DictationFailure::network:
        return QStringLiteral("network");
    case DictationFailure::auth:
        return QStringLiteral("auth");
    case DictationFailure::modelAccess:
        return QStringLiteral("modelAccess");
    case DictationFailure::badRequest:
        return QStringLiteral("badRequest");
    case DictationFailure::rateLimited:
        return QStringLiteral("rateLimited");
    case DictationFailure::quotaExhausted:
        return QStringLiteral("quotaExhausted");
    case DictationFailure::timeout:
        return QStringLiteral("timeout");
    case DictationFailure::validation:
        return QStringLiteral("validation");
    case DictationFailure::safetyBlocked:
        return QStringLiteral("safetyBlocked");
    case DictationFailure::storage:
        return QStringLiteral("storage");
    case DictationFailure::signedOut:
        return QStringLiteral("signedOut");
    }
    return {};
}

DictationFailure dictationFailureFrom(const TranscriptionError& error)
{
    using Case = TranscriptionError::Case;
    switch (error.kind()) {
    case Case::network:
    case Case::offline:
        return DictationFailure::network;
    case Case::badRequest:
        return DictationFailure::badRequest;
    case Case::modelUnavailable:
        return DictationFailure::modelAccess;
    case Case::auth:
        return DictationFailure::auth;
    case Case::rateLimitedDaily:
        return DictationFailure::quotaExhausted;
    case Case::rateLimitedTransient:
        return DictationFailure::rateLimited;
    case Case::timeout:
        return DictationFailure::timeout;
    case Case::emptyTranscript:
    case Case::implausible:
        return DictationFailure::validation;
    case Case::safetyBlocked:
        return DictationFailure::safetyBlocked;
    case Case::signedOut:
        return DictationFailure::signedOut;
    }
    return DictationFailure::network;
}

DictationFailure dictationFailureFrom(const TranscriptionFailure& failure)
{
    if (const auto* error = std::get_if<TranscriptionError>(&failure))
        return dictationFailureFrom(*error);
    if (std::get<OtherTranscriptionFailure>(failure).diskFull)
        return DictationFailure::storage;
    return DictationFailure::network;
}

} // namespace lumavert
