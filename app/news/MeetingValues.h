#pragma once

#include "core/meetings/CalendarMatch.h"
#include "core/meetings/CallSignal.h"
#include "core/meetings/RecordingHealth.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

// The values the meeting subsystems hand to the pill's news (a recording's warnings are
// RecordingHealth::Warning, passed on to the card unchanged).

// The fields of a stored meeting the notices read.
struct MeetingSummary
{
    enum class Kind { meeting, voiceMessage, recording, transcript };

    std::optional<QString> kindRaw;
    std::optional<QString> sourceName;
    QString defaultTitle;
    // Its notes are done and nothing was said in it.
    bool heardNothing = false;

    // None without a raw value, or for one this build does not know.
    std::optional<Kind> kind() const;
};

} // namespace lumavert
