#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumavert {

// The one button a pill can offer. Raw values are the case names.
enum class PillAction {
    microphonePrivacy,
    accessibilityPrivacy,
    apiKey,
    microphoneSettings,
    history,
    undoEdit,
    signIn,
    startMeetingNotes,
    stopMeetingNotes,
    notNow,
    muteSuggestedApp,
    openMeetings,
    openWords,
    openHome,
    openMeetingNotes,
    openTranscribe,
    useWhatISaid,
    undoLearn,
    screenRecording,
    undoFill,
    shareWeek,
    shareLastWeek,
    shareAllTime,
    openInsights,
    openWeeklyReport,
    // A link asked for hands-free dictation: it starts only when the user accepts.
    startHandsFree,
    // A dictation typed offline by the computer is heard again by the cloud.
    retryWithCloud,
};

inline constexpr std::array<PillAction, 27> kAllPillActions { PillAction::microphonePrivacy,
    PillAction::accessibilityPrivacy, PillAction::apiKey, PillAction::microphoneSettings,
    PillAction::history, PillAction::undoEdit, PillAction::signIn, PillAction::startMeetingNotes,
    PillAction::stopMeetingNotes, PillAction::notNow, PillAction::muteSuggestedApp,
    PillAction::openMeetings, PillAction::openWords, PillAction::openHome,
    PillAction::openMeetingNotes, PillAction::openTranscribe, PillAction::useWhatISaid,
    PillAction::undoLearn, PillAction::screenRecording, PillAction::undoFill, PillAction::shareWeek,
    PillAction::shareLastWeek, PillAction::shareAllTime, PillAction::openInsights,
    PillAction::openWeeklyReport, PillAction::startHandsFree, PillAction::retryWithCloud };

QString rawValue(PillAction action);
// Exactly a case name gives that case; any other text gives nothing.
std::optional<PillAction> pillActionFromRaw(const QString& raw);
// The button's text, which is also its accessibility label.
QString title(PillAction action);

} // namespace lumavert
