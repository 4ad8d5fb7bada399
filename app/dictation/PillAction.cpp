#include "app/dictation/PillAction.h"

namespace lumavert {

QString caseName(PillAction action)
{
    switch (action) {
    case PillAction::microphonePrivacy:
        return QStringLiteral("microphonePrivacy");
    case PillAction::microphoneSettings:
        return QStringLiteral("microphoneSettings");
    case PillAction::history:
        return QStringLiteral("history");
    case PillAction::apiKey:
        return QStringLiteral("apiKey");
    case PillAction::signIn:
        return QStringLiteral("signIn");
    case PillAction::undoEdit:
        return QStringLiteral("undoEdit");
    case PillAction::undoFill:
        return QStringLiteral("undoFill");
    case PillAction::undoLearn:
        return QStringLiteral("undoLearn");
    case PillAction::useWhatISaid:
        return QStringLiteral("useWhatISaid");
    case PillAction::screenRecording:
        return QStringLiteral("screenRecording");
    }
    return {};
}

} // namespace lumavert
