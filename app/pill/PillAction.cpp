#include "app/pill/PillAction.h"

namespace lumavert {

QString rawValue(PillAction action)
{
    switch (action) {
    case PillAction::microphonePrivacy:
        return QStringLiteral("microphonePrivacy");
    case PillAction::accessibilityPrivacy:
        return QStringLiteral("accessibilityPrivacy");
    case PillAction::apiKey:
        return QStringLiteral("apiKey");
    case PillAction::microphoneSettings:
        return QStringLiteral("microphoneSettings");
    case PillAction::history:
        return QStringLiteral("history");
    case PillAction::undoEdit:
        return QStringLiteral("undoEdit");
    case PillAction::signIn:
        return QStringLiteral("signIn");
    case PillAction::startMeetingNotes:
        return QStringLiteral("startMeetingNotes");
    case PillAction::stopMeetingNotes:
        return QStringLiteral("stopMeetingNotes");
    case PillAction::notNow:
        return QStringLiteral("notNow");
    case PillAction::muteSuggestedApp:
        return QStringLiteral("muteSuggestedApp");
    case PillAction::openMeetings:
        return QStringLiteral("openMeetings");
    case PillAction::openWords:
        return QStringLiteral("openWords");
    case PillAction::openHome:
        return QStringLiteral("openHome");
    case PillAction::openMeetingNotes:
        return QStringLiteral("openMeetingNotes");
    case PillAction::openTranscribe:
        return QStringLiteral("openTranscribe");
    case PillAction::useWhatISaid:
        return QStringLiteral("useWhatISaid");
    case PillAction::undoLearn:
        return QStringLiteral("undoLearn");
    case PillAction::screenRecording:
        return QStringLiteral("screenRecording");
    case PillAction::undoFill:
        return QStringLiteral("undoFill");
    case PillAction::shareWeek:
        return QStringLiteral("shareWeek");
    case PillAction::shareLastWeek:
        return QStringLiteral("shareLastWeek");
    case PillAction::shareAllTime:
        return QStringLiteral("shareAllTime");
    case PillAction::openInsights:
        return QStringLiteral("openInsights");
    case PillAction::openWeeklyReport:
        return QStringLiteral("openWeeklyReport");
    case PillAction::startHandsFree:
        return QStringLiteral("startHandsFree");
    case PillAction::retryWithCloud:
        return QStringLiteral("retryWithCloud");
    }
    return {};
}

std::optional<PillAction> pillActionFromRaw(const QString& raw)
{
    for (PillAction action : kAllPillActions) {
        if (rawValue(action) == raw)
            return action;
    }
    return std::nullopt;
}

QString title(PillAction action)
{
    switch (action) {
    case PillAction::microphonePrivacy:
    case PillAction::accessibilityPrivacy:
        return QStringLiteral("Open settings");
    case PillAction::apiKey:
        return QStringLiteral("Fix key");
    case PillAction::microphoneSettings:
        return QStringLiteral("Check mic");
    case PillAction::undoEdit:
    case PillAction::undoLearn:
    case PillAction::undoFill:
        return QStringLiteral("Undo");
    case PillAction::signIn:
        return QStringLiteral("Sign in");
    case PillAction::startMeetingNotes:
        return QStringLiteral("Start notes");
    case PillAction::stopMeetingNotes:
        return QStringLiteral("Stop notes");
    case PillAction::notNow:
        return QStringLiteral("Not now");
    case PillAction::muteSuggestedApp:
        return QStringLiteral("Don't ask for this app");
    case PillAction::openWords:
        return QStringLiteral("Open Dictionary");
    case PillAction::openHome:
    case PillAction::openInsights:
        return QStringLiteral("See insights");
    case PillAction::openMeetingNotes:
        return QStringLiteral("Open the notepad");
    case PillAction::useWhatISaid:
        return QStringLiteral("Use what I said");
    case PillAction::startHandsFree:
        return QStringLiteral("Start");
    case PillAction::retryWithCloud:
        return QStringLiteral("Retry");
    case PillAction::screenRecording:
        return QStringLiteral("Turn on");
    case PillAction::shareWeek:
    case PillAction::shareLastWeek:
    case PillAction::shareAllTime:
        return QStringLiteral("Share");
    case PillAction::history:
    case PillAction::openMeetings:
    case PillAction::openTranscribe:
    case PillAction::openWeeklyReport:
        break;
    }
    return QStringLiteral("Open");
}

} // namespace lumavert
