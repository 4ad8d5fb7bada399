#include "core/dictation/DictationStateMachine.h"

namespace lumavert {

std::optional<DictationState> DictationStateMachine::next(
    const DictationState& state, const DictationEvent& event)
{
    using S = DictationState;
    using E = DictationEvent::Kind;
    const E e = event.kind();

    switch (state.kind()) {
    case S::Kind::idle:
        if (e == E::hotkeyBegin)
            return S::warming();
        return std::nullopt;

    case S::Kind::warming:
        switch (e) {
        case E::engineStarted:
            return S::recording(false);
        case E::finalize:
            return S::finalizing();
        case E::cancel:
        case E::abortAccidental:
            return S::cancelled();
        case E::engineFailed:
            return S::failed(*event.failure());
        default:
            return std::nullopt;
        }

    case S::Kind::recording:
        switch (e) {
        case E::lockIn:
            // Locking never unlocks.
            if (state.locked())
                return std::nullopt;
            return S::recording(true);
        case E::finalize:
        case E::engineFailed:
            // What was recorded before the engine died is still transcribed.
            return S::finalizing();
        case E::cancel:
        case E::abortAccidental:
            return S::cancelled();
        default:
            return std::nullopt;
        }

    case S::Kind::finalizing:
        switch (e) {
        case E::audioFinalized:
            return S::transcribing();
        case E::noAudioCaptured:
            return S::failed(DictationFailure::noAudio);
        case E::silenceOnly:
            return S::done(DictationOutcome::silent);
        case E::cancel:
            return S::cancelled();
        default:
            return std::nullopt;
        }

    case S::Kind::transcribing:
        switch (e) {
        case E::transcriptReady:
            return S::inserting();
        case E::silenceOnly:
            return S::done(DictationOutcome::silent);
        case E::queuedForRetry:
            return S::done(DictationOutcome::queuedForRetry);
        case E::voiceEditFailed:
            return S::done(DictationOutcome::editFailed);
        case E::transcriptFailed:
            return S::failed(*event.failure());
        case E::cancel:
            return S::cancelled();
        default:
            return std::nullopt;
        }

    case S::Kind::inserting:
        // An insertion runs to one of its outcomes; it cannot be cancelled.
        switch (e) {
        case E::inserted:
            return S::done(DictationOutcome::inserted);
        case E::insertionFellBackToClipboard:
            return S::done(DictationOutcome::copiedToClipboard);
        case E::frontmostChangedAwaitingChip:
            return S::done(DictationOutcome::awaitingChip);
        case E::insertionBlockedSecure:
            return S::done(DictationOutcome::heldForSecureField);
        default:
            return std::nullopt;
        }

    case S::Kind::done:
    case S::Kind::failed:
    case S::Kind::cancelled:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace lumavert
