#include "app/dictation/PillActionTargets.h"

namespace lumavert {
namespace {

PillActionTarget pane(SystemSettingsPane::Pane pane)
{
    return { pane, std::nullopt, std::nullopt, std::nullopt };
}

PillActionTarget settings(const char* anchor)
{
    return { std::nullopt, QString::fromLatin1(anchor), std::nullopt, std::nullopt };
}

PillActionTarget section(MainSection section, std::optional<InsightsPeriod> sharing = {})
{
    return { std::nullopt, std::nullopt, section, sharing };
}

} // namespace

std::optional<PillActionTarget> pillActionTarget(PillAction action)
{
    using Pane = SystemSettingsPane::Pane;
    switch (action) {
    case PillAction::microphonePrivacy:
        return pane(Pane::microphone);
    case PillAction::accessibilityPrivacy:
        return pane(Pane::accessibility);
    case PillAction::screenRecording:
        return pane(Pane::screenCapture);
    case PillAction::apiKey:
        return settings("gemini");
    case PillAction::microphoneSettings:
        return settings("microphone");
    case PillAction::signIn:
        return settings("account");
    case PillAction::history:
        return section(MainSection::dictation);
    case PillAction::openMeetings:
        return section(MainSection::meetings);
    case PillAction::openWords:
        return section(MainSection::dictionary);
    case PillAction::openHome:
    case PillAction::openInsights:
        return section(MainSection::insights);
    // There is no last-week period: last week's card is shared from this week's.
    case PillAction::shareWeek:
    case PillAction::shareLastWeek:
        return section(MainSection::insights, InsightsPeriod::week);
    case PillAction::shareAllTime:
        return section(MainSection::insights, InsightsPeriod::allTime);
    default:
        return std::nullopt;
    }
}

} // namespace lumavert
