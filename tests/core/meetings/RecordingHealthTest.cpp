#include "core/meetings/RecordingHealth.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Warning = RecordingHealth::Warning;
using Sample = RecordingHealth::Sample;

constexpr double tick = 0.1;

// The tick (counting from 1) at which a running sum of 0.1 s steps first reaches `seconds`.
int ticksToReach(double seconds)
{
    double sum = 0;
    int ticks = 0;
    while (sum < seconds) {
        sum += tick;
        ++ticks;
    }
    return ticks;
}

//                    micLevel micZero systemZero systemLevel callActive micStale
const Sample deadMic { 0, true, false, 0, false, false };
const Sample staleMic { 0, false, false, 0, false, true };
const Sample liveMic { 0.05f, false, false, 0, false, false };
const Sample speaking { 0.2f, false, true, 0, true, false };
const Sample speakingAlone { 0.2f, false, true, 0, false, false };
const Sample silentCall { 0.05f, false, true, 0, true, false };
const Sample deadInCall { 0, true, true, 0, true, false };
// Not all zeros, yet too quiet to count as heard.
const Sample faintCall { 0.05f, false, false, 0.005f, true, false };
const Sample callOver { 0.05f, false, true, 0, false, false };
const Sample heardSpeaking { 0.2f, false, false, 0.2f, true, false };
const Sample heardQuiet { 0.05f, false, false, 0.2f, true, false };

// Feeds `sample` `count` times; gives the tick (from 1, over all feeds) of each raised warning.
struct Feeder
{
    explicit Feeder(bool capturingSystem)
        : health(capturingSystem)
    {
    }

    RecordingHealth health;
    int ticks = 0;
    std::vector<std::pair<int, Warning>> raised;

    void feed(const Sample& sample, int count)
    {
        for (int i = 0; i < count; ++i) {
            ++ticks;
            if (auto warning = health.update(sample, tick))
                raised.emplace_back(ticks, *warning);
        }
    }
};

struct Phase
{
    Sample sample;
    int ticks;
};

struct Case
{
    const char* name;
    bool capturingSystem;
    std::vector<Phase> phases;
    std::vector<std::pair<int, Warning>> raised;
    std::optional<Warning> active;
};

// Tick numbers are literal: a running sum of 0.1 s steps first reaches 10 s at tick 101, 20 s
// at tick 200, 90 s at tick 901 and 180 s at tick 1801 (not at 100, 900 and 1800).
TEST(RecordingHealth, WarningsRaisedAtTheFirstTickTheirSumsReach)
{
    const Case cases[] = {
        { "a dead microphone at 20 s", true, { { deadMic, 200 } }, { { 200, Warning::micDead } },
            Warning::micDead },
        { "a stale microphone is as dead", true, { { staleMic, 200 } },
            { { 200, Warning::micDead } }, Warning::micDead },
        { "one live sample withdraws it; a second death raises nothing", true,
            { { deadMic, 200 }, { liveMic, 1 }, { deadMic, 400 } }, { { 200, Warning::micDead } },
            std::nullopt },
        { "no call audio at 90 s of call with 10 s of speech", true,
            { { speaking, 101 }, { silentCall, 900 } }, { { 901, Warning::noCallAudio } },
            Warning::noCallAudio },
        { "100 ticks of speech are not yet 10 s", true, { { speaking, 100 }, { silentCall, 3000 } },
            {}, std::nullopt },
        { "a call buffer not all zeros withdraws it, heard or not", true,
            { { speaking, 101 }, { silentCall, 900 }, { faintCall, 1 }, { silentCall, 100 } },
            { { 901, Warning::noCallAudio } }, std::nullopt },
        { "the end of the call withdraws it", true,
            { { speaking, 101 }, { silentCall, 900 }, { callOver, 1 } },
            { { 901, Warning::noCallAudio } }, std::nullopt },
        { "without call-audio capture no call warning", false,
            { { speaking, 101 }, { silentCall, 5000 } }, {}, std::nullopt },
        { "speech outside a call is not speech in the call", true,
            { { speakingAlone, 200 }, { silentCall, 2000 } }, {}, std::nullopt },
        { "a dead microphone holds back the call warnings, then gives way", true,
            { { speaking, 101 }, { deadInCall, 1500 }, { speaking, 1 } },
            { { 301, Warning::micDead }, { 1602, Warning::noCallAudio } }, Warning::noCallAudio },
        { "call audio lost after 180 s of zeros once heard", true,
            { { heardSpeaking, 101 }, { silentCall, 1801 } }, { { 1902, Warning::callAudioLost } },
            Warning::callAudioLost },
        { "179.99 s of zeros are not yet lost", true,
            { { heardSpeaking, 101 }, { silentCall, 1800 } }, {}, std::nullopt },
        { "lost call audio needs speech in the call", true,
            { { heardQuiet, 101 }, { silentCall, 3000 } }, {}, std::nullopt },
        { "returning call audio withdraws the lost warning", true,
            { { heardSpeaking, 101 }, { silentCall, 1801 }, { heardQuiet, 1 } },
            { { 1902, Warning::callAudioLost } }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feeder feeder(c.capturingSystem);
        for (const Phase& phase : c.phases)
            feeder.feed(phase.sample, phase.ticks);
        EXPECT_EQ(feeder.raised, c.raised);
        EXPECT_EQ(feeder.health.active, c.active);
    }
    EXPECT_EQ(ticksToReach(10), 101);
    EXPECT_EQ(ticksToReach(20), 200);
}

TEST(RecordingHealth, ADeadMicrophoneWarnsOnceAtTwentySeconds)
{
    Feeder feeder(true);
    feeder.feed(deadMic, ticksToReach(20) - 1);
    EXPECT_TRUE(feeder.raised.empty());
    EXPECT_EQ(feeder.health.update(deadMic, tick), Warning::micDead);
    feeder.feed(staleMic, 50);
    feeder.feed(liveMic, 1);
    feeder.feed(deadMic, 400);
    EXPECT_TRUE(feeder.raised.empty());
    EXPECT_EQ(feeder.health.fired, QSet<QString> { "micDead" });
}

TEST(RecordingHealth, AFullDiskWarnsFirstAndAgainEachTimeItFills)
{
    Feeder feeder(true);
    Sample full = deadMic;
    full.tracksFailing = true;
    feeder.feed(deadMic, ticksToReach(20) - 1);
    EXPECT_EQ(feeder.health.update(full, tick), Warning::diskFull);
    feeder.feed(full, 300);
    EXPECT_TRUE(feeder.raised.empty()) << "the meters' warnings wait while nothing is kept";
    EXPECT_EQ(feeder.health.active, Warning::diskFull);
    EXPECT_EQ(feeder.health.update(deadMic, tick), Warning::micDead) << "room again";

    Sample fullLive = liveMic;
    fullLive.tracksFailing = true;
    EXPECT_EQ(feeder.health.update(fullLive, tick), Warning::diskFull) << "filled again";
    feeder.feed(liveMic, 1);
    EXPECT_EQ(feeder.health.active, std::nullopt);
    EXPECT_TRUE(feeder.raised.empty());
}

TEST(RecordingHealth, CountsSpeechTimeAndCallTime)
{
    Feeder feeder(true);
    feeder.feed(speakingAlone, 200);
    feeder.feed(speaking, 50);
    feeder.feed(deadInCall, 30);
    EXPECT_NEAR(feeder.health.micSpeech, 25, 1e-6);
    EXPECT_NEAR(feeder.health.callSpeech, 5, 1e-6);
    EXPECT_NEAR(feeder.health.callFor, 8, 1e-6);
    EXPECT_NEAR(feeder.health.elapsed, 28, 1e-6);
    EXPECT_NEAR(feeder.health.micZeroFor, 3, 1e-6);
    EXPECT_NEAR(feeder.health.systemZeroFor, 28, 1e-6);
    EXPECT_FALSE(feeder.health.systemEverHeard);
}

TEST(RecordingHealth, WarningsByTheirRawValues)
{
    for (const auto& [warning, raw] : std::vector<std::pair<Warning, QString>> {
             { Warning::micDead, "micDead" }, { Warning::noCallAudio, "noCallAudio" },
             { Warning::callAudioLost, "callAudioLost" }, { Warning::diskFull, "diskFull" } }) {
        EXPECT_EQ(RecordingHealth::rawValue(warning), raw);
        EXPECT_EQ(RecordingHealth::fromRaw(raw), warning);
    }
    EXPECT_EQ(RecordingHealth::fromRaw("micdead"), std::nullopt);
    EXPECT_EQ(RecordingHealth::fromRaw(""), std::nullopt);
}

} // namespace
} // namespace lumavert
