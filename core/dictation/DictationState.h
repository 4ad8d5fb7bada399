#pragma once

#include "core/dictation/DictationFailure.h"
#include "core/dictation/DictationOutcome.h"

#include <QString>

#include <optional>

namespace lumavert {

// Where one dictation stands. `done`, `failed` and `cancelled` are the end states; only
// `recording`, `done` and `failed` carry a payload, and equality compares it.
class DictationState
{
public:
    enum class Kind {
        idle,
        warming,
        recording,
        finalizing,
        transcribing,
        inserting,
        done,
        failed,
        cancelled,
    };

    DictationState() = default;

    static DictationState idle() { return DictationState(Kind::idle); }
    static DictationState warming() { return DictationState(Kind::warming); }
    static DictationState recording(bool locked)
    {
        DictationState state(Kind::recording);
        state.m_locked = locked;
        return state;
    }
    static DictationState finalizing() { return DictationState(Kind::finalizing); }
    static DictationState transcribing() { return DictationState(Kind::transcribing); }
    static DictationState inserting() { return DictationState(Kind::inserting); }
    static DictationState done(DictationOutcome outcome)
    {
        DictationState state(Kind::done);
        state.m_outcome = outcome;
        return state;
    }
    static DictationState failed(DictationFailure failure)
    {
        DictationState state(Kind::failed);
        state.m_failure = failure;
        return state;
    }
    static DictationState cancelled() { return DictationState(Kind::cancelled); }

    Kind kind() const { return m_kind; }
    // Hands-free recording; false in every other state.
    bool locked() const { return m_locked; }
    std::optional<DictationOutcome> outcome() const
    {
        return m_kind == Kind::done ? std::optional(m_outcome) : std::nullopt;
    }
    std::optional<DictationFailure> failure() const
    {
        return m_kind == Kind::failed ? std::optional(m_failure) : std::nullopt;
    }

    bool isTerminal() const
    {
        return m_kind == Kind::done || m_kind == Kind::failed || m_kind == Kind::cancelled;
    }
    // A dictation is under way: from the microphone's warming to the insertion.
    bool isRunning() const
    {
        return m_kind == Kind::warming || m_kind == Kind::recording || m_kind == Kind::finalizing
            || m_kind == Kind::transcribing || m_kind == Kind::inserting;
    }

    // The case name, with the payload in parentheses: "recording(locked: true)", "done(silent)".
    QString description() const;

    bool operator==(const DictationState&) const = default;

private:
    explicit DictationState(Kind kind)
        : m_kind(kind)
    {
    }

    // Payloads stay at their defaults outside their own case, so equality needs no special case.
    Kind m_kind = Kind::idle;
    bool m_locked = false;
    DictationOutcome m_outcome = DictationOutcome::inserted;
    DictationFailure m_failure = DictationFailure::audio;
};

QString caseName(DictationState::Kind kind);

} // namespace lumavert
