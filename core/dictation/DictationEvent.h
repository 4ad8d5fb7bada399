#pragma once

#include "core/dictation/DictationFailure.h"

#include <QString>

#include <optional>

namespace lumavert {

// What moves a dictation from one state to the next. Only the two failure events carry a
// payload, and equality compares it.
class DictationEvent
{
public:
    enum class Kind {
        engineFailed,
        transcriptFailed,
        hotkeyBegin,
        lockIn,
        finalize,
        cancel,
        abortAccidental,
        engineStarted,
        audioFinalized,
        noAudioCaptured,
        silenceOnly,
        transcriptReady,
        queuedForRetry,
        voiceEditFailed,
        inserted,
        insertionFellBackToClipboard,
        frontmostChangedAwaitingChip,
        insertionBlockedSecure,
    };

    // An event without payload; the two failure events have their own makers.
    explicit DictationEvent(Kind kind)
        : m_kind(kind)
    {
    }

    static DictationEvent engineFailed(DictationFailure failure)
    {
        return DictationEvent(Kind::engineFailed, failure);
    }
    static DictationEvent transcriptFailed(DictationFailure failure)
    {
        return DictationEvent(Kind::transcriptFailed, failure);
    }

    Kind kind() const { return m_kind; }
    std::optional<DictationFailure> failure() const
    {
        if (m_kind == Kind::engineFailed || m_kind == Kind::transcriptFailed)
            return m_failure;
        return std::nullopt;
    }

    // The case name, with the failure in parentheses: "engineFailed(noMicrophone)".
    QString description() const;

    bool operator==(const DictationEvent&) const = default;

private:
    DictationEvent(Kind kind, DictationFailure failure)
        : m_kind(kind)
        , m_failure(failure)
    {
    }

    Kind m_kind;
    DictationFailure m_failure = DictationFailure::audio;
};

QString caseName(DictationEvent::Kind kind);

} // namespace lumavert
