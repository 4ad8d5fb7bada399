#include "app/news/MeetingValues.h"

namespace lumavert {

std::optional<MeetingSummary::Kind> MeetingSummary::kind() const
{
    if (!kindRaw)
        return std::nullopt;
    if (*kindRaw == QLatin1String("meeting"))
        return Kind::meeting;
    if (*kindRaw == QLatin1String("voiceMessage"))
        return Kind::voiceMessage;
    if (*kindRaw == QLatin1String("recording"))
        return Kind::recording;
    if (*kindRaw == QLatin1String("transcript"))
        return Kind::transcript;
    return std::nullopt;
}

} // namespace lumavert
