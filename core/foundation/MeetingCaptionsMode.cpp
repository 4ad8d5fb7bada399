#include "core/foundation/MeetingCaptionsMode.h"

namespace lumavert {

QString rawValue(MeetingCaptionsMode mode)
{
    switch (mode) {
    case MeetingCaptionsMode::ask:
        return QStringLiteral("ask");
    case MeetingCaptionsMode::always:
        return QStringLiteral("always");
    case MeetingCaptionsMode::never:
        return QStringLiteral("never");
    }
    return {};
}

std::optional<MeetingCaptionsMode> meetingCaptionsModeFromRaw(const QString& raw)
{
    for (MeetingCaptionsMode mode : kAllMeetingCaptionsModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace lumavert
