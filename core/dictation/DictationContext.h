#pragma once

#include "core/dictation/SessionPurpose.h"
#include "core/foundation/WritingMode.h"

#include <QString>

#include <optional>

namespace lumavert {

struct SessionMeta;

// The context of one dictation: where its text is going and how it is to be written.
struct DictationContext
{
    QString targetAppBundleID;
    QString targetAppName;
    QString aiSource;
    std::optional<WritingMode> writingMode;
    SessionPurpose purpose = SessionPurpose::dictation;

    bool operator==(const DictationContext&) const = default;

    // The context for transcribing a recorded session again (recovery, retry): target and AI
    // route from the record, its writing mode when known; everything else default.
    static DictationContext forRecordedSession(const SessionMeta& meta);
};

} // namespace lumavert
