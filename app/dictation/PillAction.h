#pragma once

#include <QString>

namespace lumavert {

// The one button a dictation's pill message may carry.
enum class PillAction {
    microphonePrivacy,
    microphoneSettings,
    history,
    apiKey,
    signIn,
    undoEdit,
    undoFill,
    undoLearn,
    useWhatISaid,
    screenRecording,
};

QString caseName(PillAction action);

} // namespace lumavert
