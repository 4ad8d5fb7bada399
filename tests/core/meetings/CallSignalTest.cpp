#include "core/meetings/CallSignal.h"
#include "core/meetings/MicActivity.h"
#include "core/meetings/RestingPillState.h"
#include "platform/fake/FakeProcessAudio.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Event = CallSignal::Event;

const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
const CallSignal::Heard zoom { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom") };
const CallSignal::Heard slack { QStringLiteral("com.slack.Slack"), QStringLiteral("Slack") };

// One poll of a script: at `seconds` after t0, what is heard and whether a recording runs.
struct Poll
{
    double seconds;
    std::optional<CallSignal::Heard> heard;
    bool recording = false;
};

QDateTime at(double seconds)
{
    return t0.addMSecs(qint64(seconds * 1000));
}

// The events a script gives, with the poll time of each.
std::vector<std::pair<double, Event>> run(
    CallSignal& signal, const std::vector<Poll>& polls, const QSet<QString>& skipped = {})
{
    std::vector<std::pair<double, Event>> events;
    for (const auto& poll : polls) {
        if (auto event = signal.update(poll.heard, poll.recording, skipped, at(poll.seconds)))
            events.emplace_back(poll.seconds, *event);
    }
    return events;
}

Event suggest(const CallSignal::Heard& heard, double startedAt)
{
    return CallSignal::SuggestStart { { heard.first, heard.second, at(startedAt) } };
}

TEST(CallSignalTest, ScriptsGiveTheirEvents)
{
    struct Case
    {
        const char* name;
        std::vector<Poll> polls;
        std::vector<std::pair<double, Event>> expected;
    };
    const Event endedWhileRecording = CallSignal::CallEndedWhileRecording {};
    const Event ended = CallSignal::CallEnded {};
    const Case cases[] = {
        { "offers once, at the first heard poll", { { 0, zoom }, { 2, zoom }, { 4, zoom } },
            { { 0, suggest(zoom, 0) } } },
        { "never offers while recording", { { 0, zoom, true }, { 2, zoom, true } }, {} },
        { "a call heard again keeps its first name",
            { { 0, zoom }, { 2, CallSignal::Heard { zoom.first, "Zoom Meeting" } } },
            { { 0, suggest(zoom, 0) } } },
        { "call ended while recording once per silence",
            { { 0, zoom, true }, { 0.5, {}, true }, { 1.0, {}, true }, { 1.5, {}, true },
                { 2, zoom, true }, { 3, {}, true }, { 4, {}, true } },
            { { 1.0, endedWhileRecording }, { 3, endedWhileRecording } } },
        { "no stop report for a call not heard during this recording",
            { { 0, zoom }, { 2, {}, true } }, { { 0, suggest(zoom, 0) } } },
        { "forgotten after 20 s of silence, not before",
            { { 0, zoom }, { 19.9, {} }, { 20, {} }, { 40, {} } },
            { { 0, suggest(zoom, 0) }, { 20, ended } } },
        { "forgotten while recording without an end report",
            { { 0, zoom, true }, { 1, {}, true }, { 20, {}, true }, { 30, {}, false } },
            { { 1, endedWhileRecording } } },
        { "another application re-arms the offer", { { 0, zoom }, { 2, slack } },
            { { 0, suggest(zoom, 0) }, { 2, suggest(slack, 2) } } },
        { "a recording stopped while the call is heard offers it then",
            { { 0, zoom, true }, { 2, zoom, true }, { 4, zoom, false }, { 6, zoom } },
            { { 4, suggest(zoom, 0) } } },
        { "silence before anything was heard says nothing", { { 0, {} }, { 30, {} } }, {} },
        { "heard again after being forgotten offers again",
            { { 0, zoom }, { 20, {} }, { 21, zoom } },
            { { 0, suggest(zoom, 0) }, { 20, ended }, { 21, suggest(zoom, 21) } } },
        // The wall clock set back must not end a call at once.
        { "a clock set back is no silence", { { 100, zoom }, { 50, {} } },
            { { 100, suggest(zoom, 100) } } },
    };
    for (const auto& c : cases) {
        CallSignal signal;
        EXPECT_EQ(run(signal, c.polls), c.expected) << c.name;
    }
}

TEST(CallSignalTest, SkippedApplicationIsKeptButNeverOffered)
{
    const QSet<QString> skipped { zoom.first };
    CallSignal signal;
    const std::vector<std::pair<double, Event>> onlyEnded { { 30, CallSignal::CallEnded {} } };
    EXPECT_EQ(run(signal, { { 0, zoom }, { 2, zoom }, { 30, {} } }, skipped), onlyEnded);
    CallSignal kept;
    EXPECT_TRUE(run(kept, { { 0, zoom }, { 2, zoom } }, skipped).empty());
    ASSERT_TRUE(kept.current());
    EXPECT_EQ(kept.current()->startedAt, at(0));
    EXPECT_EQ(kept.lastHeard(), at(2));
}

TEST(MicActivityTest, ListsRecordingProcessesButOurOwn)
{
    FakeProcessAudio audio;
    constexpr qint32 own = 4242;
    audio.setProcesses({ { 1, own, "lumavert", false, true }, { 2, 77, "zoom", false, true },
        { 3, 88, "firefox", true, false }, { 4, 99, "firefox", true, true } });
    const std::vector<MicActivity::Process> expected { { 77, "zoom" }, { 99, "firefox" } };
    EXPECT_EQ(MicActivity::processesUsingInput(audio, own), expected);

    audio.setProcesses({ { 1, own, "lumavert", false, true } });
    EXPECT_TRUE(MicActivity::processesUsingInput(audio, own).empty());
}

TEST(RestingPillStateTest, FirstThatAppliesWins)
{
    using Kind = RestingPillState::Kind;
    EXPECT_EQ(RestingPillState::decide(at(0), QStringLiteral("Zoom"), true).kind, Kind::meeting);
    EXPECT_EQ(RestingPillState::decide(at(0), std::nullopt, false).since, at(0));
    EXPECT_EQ(RestingPillState::decide(std::nullopt, QStringLiteral("Zoom"), true),
        (RestingPillState { Kind::suggestion, {}, QStringLiteral("Zoom") }));
    EXPECT_EQ(RestingPillState::decide(std::nullopt, std::nullopt, true).kind, Kind::dot);
    EXPECT_EQ(RestingPillState::decide(std::nullopt, std::nullopt, false).kind, Kind::hidden);
}

} // namespace
} // namespace lumavert
