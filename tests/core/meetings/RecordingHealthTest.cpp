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

const Sample deadMic { 0, true, false, 0, false, false };
const Sample speaking { 0.2f, false, true, 0, true, false };
const Sample silentCall { 0.05f, false, true, 0, true, false };

// Feeds `sample` `count` times; gives the tick (from 1) of each raised warning.
std::vector<std::pair<int, Warning>> feed(RecordingHealth& health, const Sample& sample, int count)
{
    std::vector<std::pair<int, Warning>> raised;
    for (int i = 1; i <= count; ++i) {
        if (auto warning = health.update(sample, tick))
            raised.emplace_back(i, *warning);
    }
    return raised;
}

TEST(RecordingHealth, ADeadMicrophoneWarnsOnceAtTwentySeconds)
{
    RecordingHealth health(true);
    const int at = ticksToReach(20);
    EXPECT_TRUE(feed(health, deadMic, at - 1).empty());
    EXPECT_EQ(health.update(deadMic, tick), Warning::micDead);
    EXPECT_EQ(health.active, Warning::micDead);
    // A stale microphone is as dead as a silent one, and the warning is not raised again.
    Sample stale = deadMic;
    stale.micZero = false;
    stale.micStale = true;
    EXPECT_TRUE(feed(health, stale, 50).empty());
    EXPECT_EQ(health.update({ 0.05f, false, false, 0, false, false }, tick), std::nullopt);
    EXPECT_EQ(health.active, std::nullopt);
    EXPECT_TRUE(feed(health, deadMic, 400).empty());
    EXPECT_EQ(health.fired, QSet<QString> { "micDead" });
}

TEST(RecordingHealth, NoCallAudioAfterNinetySecondsOfACallWithSpeech)
{
    RecordingHealth health(true);
    // 10 s of speech in the call, then a quiet call until 90 s of call.
    const int speech = ticksToReach(10);
    EXPECT_TRUE(feed(health, speaking, speech).empty());
    const int at = ticksToReach(90) - speech;
    const auto raised = feed(health, silentCall, at);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], std::make_pair(at, Warning::noCallAudio));
    // A buffer that is not all zeros withdraws it, even too quiet to count as heard.
    EXPECT_EQ(health.update({ 0.05f, false, false, 0.005f, true, false }, tick), std::nullopt);
    EXPECT_EQ(health.active, std::nullopt);
    EXPECT_FALSE(health.systemEverHeard);
    EXPECT_TRUE(feed(health, silentCall, 100).empty());

    RecordingHealth ended(true);
    feed(ended, speaking, ticksToReach(10));
    feed(ended, silentCall, 800);
    ASSERT_EQ(ended.active, Warning::noCallAudio);
    Sample over = silentCall;
    over.callActive = false;
    ended.update(over, tick);
    EXPECT_EQ(ended.active, std::nullopt);
}

TEST(RecordingHealth, CallWarningsNeedCaptureSpeechAndALiveMicrophone)
{
    // Without call-audio capture neither call warning is ever raised.
    RecordingHealth uncaptured(false);
    feed(uncaptured, speaking, ticksToReach(10));
    EXPECT_TRUE(feed(uncaptured, silentCall, 5000).empty());

    // Speech outside a call counts only as speech.
    RecordingHealth outside(true);
    Sample alone = speaking;
    alone.callActive = false;
    feed(outside, alone, 200);
    EXPECT_NEAR(outside.micSpeech, 20, 1e-6);
    EXPECT_EQ(outside.callSpeech, 0);
    EXPECT_TRUE(feed(outside, silentCall, 2000).empty());

    // While the microphone stays dead after its warning, no call warning comes.
    RecordingHealth dead(true);
    feed(dead, speaking, ticksToReach(10));
    Sample deadInCall = deadMic;
    deadInCall.callActive = true;
    deadInCall.systemZero = true;
    const auto raised = feed(dead, deadInCall, 1500);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].second, Warning::micDead);
    EXPECT_EQ(dead.update(speaking, tick), Warning::noCallAudio);
}

TEST(RecordingHealth, CallAudioLostAfterThreeMinutesOfSilenceOnceHeard)
{
    RecordingHealth health(true);
    Sample heard = speaking;
    heard.systemZero = false;
    heard.systemLevel = 0.2f;
    feed(health, heard, ticksToReach(10));
    EXPECT_TRUE(health.systemEverHeard);
    const int at = ticksToReach(180);
    const auto raised = feed(health, silentCall, at);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], std::make_pair(at, Warning::callAudioLost));
    EXPECT_EQ(RecordingHealth::fromRaw("callAudioLost"), Warning::callAudioLost);
    EXPECT_EQ(RecordingHealth::fromRaw("micdead"), std::nullopt);
    EXPECT_EQ(RecordingHealth::rawValue(Warning::noCallAudio), "noCallAudio");
}

} // namespace
} // namespace lumavert
