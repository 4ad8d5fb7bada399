#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace lumavert {

// Watches a recording's meters and decides when to warn that it is going wrong. Each warning is
// raised at most once a recording, except a full disk, told each time it fills again; the one
// shown is withdrawn when its cause goes away.
struct RecordingHealth
{
    enum class Warning { micDead, noCallAudio, callAudioLost, diskFull };
    static QString rawValue(Warning warning);
    static std::optional<Warning> fromRaw(const QString& raw);

    struct Sample
    {
        float micLevel = 0;
        bool micZero = false;
        bool systemZero = false;
        float systemLevel = 0;
        bool callActive = false;
        bool micStale = false;
        // The last write to a track failed.
        bool tracksFailing = false;
        bool operator==(const Sample&) const = default;
    };

    static constexpr float speechLevel = 0.12f;
    static constexpr float hearingLevel = 0.01f;
    static constexpr double deadMicrophone = 20;
    static constexpr double noCallAudioAfter = 90;
    static constexpr double speechInCall = 10;
    static constexpr double callAudioLostAfter = 180;

    bool capturingSystem = false;
    double micZeroFor = 0;
    double micSpeech = 0;
    bool systemEverHeard = false;
    double systemZeroFor = 0;
    double elapsed = 0;
    double callFor = 0;
    double callSpeech = 0;
    QSet<QString> fired;
    std::optional<Warning> active;
    bool operator==(const RecordingHealth&) const = default;

    explicit RecordingHealth(bool capturingSystem = false)
        : capturingSystem(capturingSystem)
    {
    }

    // The warning this sample raised, if any; `active` may be withdrawn without one.
    std::optional<Warning> update(const Sample& sample, double dt);

private:
    std::optional<Warning> raise(Warning warning);
};

} // namespace lumavert
