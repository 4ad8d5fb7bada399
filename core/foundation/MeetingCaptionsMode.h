#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// Whether the call application's own captions are read instead of sending the call's audio for
// transcription. Raw values are the case names.
enum class MeetingCaptionsMode { ask, always, never };

inline constexpr std::array<MeetingCaptionsMode, 3> kAllMeetingCaptionsModes {
    MeetingCaptionsMode::ask, MeetingCaptionsMode::always, MeetingCaptionsMode::never
};

QString rawValue(MeetingCaptionsMode mode);
std::optional<MeetingCaptionsMode> meetingCaptionsModeFromRaw(const QString& raw);

} // namespace lumavert
