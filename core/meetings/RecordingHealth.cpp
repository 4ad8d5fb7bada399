#include "core/meetings/RecordingHealth.h"

namespace lumavert {

QString RecordingHealth::rawValue(Warning warning)
{
    switch (warning) {
    case Warning::micDead:
        return QStringLiteral("micDead");
    case Warning::noCallAudio:
        return QStringLiteral("noCallAudio");
    case Warning::callAudioLost:
        return QStringLiteral("callAudioLost");
    case Warning::diskFull:
        return QStringLiteral("diskFull");
    }
    return {};
}

std::optional<RecordingHealth::Warning> RecordingHealth::fromRaw(const QString& raw)
{
    for (const Warning warning :
        { Warning::micDead, Warning::noCallAudio, Warning::callAudioLost, Warning::diskFull }) {
        if (rawValue(warning) == raw)
            return warning;
    }
    return std::nullopt;
}

std::optional<RecordingHealth::Warning> RecordingHealth::raise(Warning warning)
{
    const QString raw = rawValue(warning);
    if (fired.contains(raw))
        return std::nullopt;
    fired.insert(raw);
    active = warning;
    return warning;
}

std::optional<RecordingHealth::Warning> RecordingHealth::update(const Sample& s, double dt)
{
    elapsed += dt;
    const bool micDead = s.micZero || s.micStale;
    if (micDead) {
        micZeroFor += dt;
    } else {
        micZeroFor = 0;
        if (s.micLevel >= speechLevel) {
            micSpeech += dt;
            if (s.callActive)
                callSpeech += dt;
        }
    }
    if (s.callActive)
        callFor += dt;
    if (s.systemZero) {
        systemZeroFor += dt;
    } else {
        systemZeroFor = 0;
        if (s.systemLevel > hearingLevel)
            systemEverHeard = true;
    }

    if (active == Warning::diskFull && !s.tracksFailing)
        active.reset();
    // Before the meters' warnings: nothing they point at is kept while the disk is full.
    if (s.tracksFailing && active != Warning::diskFull) {
        fired.remove(rawValue(Warning::diskFull));
        return raise(Warning::diskFull);
    }
    if (s.tracksFailing)
        return std::nullopt;
    if (active == Warning::micDead && !micDead)
        active.reset();
    if ((active == Warning::noCallAudio || active == Warning::callAudioLost)
        && !(s.callActive && s.systemZero))
        active.reset();

    if (micZeroFor >= deadMicrophone)
        return raise(Warning::micDead);
    if (!(capturingSystem && s.callActive))
        return std::nullopt;
    if (!systemEverHeard) {
        if (callFor >= noCallAudioAfter && callSpeech >= speechInCall)
            return raise(Warning::noCallAudio);
        return std::nullopt;
    }
    if (systemZeroFor >= callAudioLostAfter && callSpeech >= speechInCall)
        return raise(Warning::callAudioLost);
    return std::nullopt;
}

} // namespace lumavert
