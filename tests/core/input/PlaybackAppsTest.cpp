#include "core/input/PlaybackApps.h"
#include "core/input/CallApps.h"
#include "platform/AudioDevices.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

constexpr qint32 kOwnPID = 4242;

AudioProcessSnapshot playing(qint32 pid, const QString& id)
{
    return AudioProcessSnapshot { quint32(pid), pid, id, true, false };
}

AudioProcessSnapshot recording(qint32 pid, const QString& id)
{
    return AudioProcessSnapshot { quint32(pid), pid, id, false, true };
}

TEST(CallAppsTest, MatchesByPrefixFirstRowWinning)
{
    struct Case
    {
        QString id;
        std::optional<CallApps::Match> expected;
    };
    using Kind = CallApps::Match::Kind;
    const Case cases[] = {
        { "com.microsoft.teams2",
            CallApps::Match { Kind::native, "Microsoft Teams", "com.microsoft.teams2" } },
        { "com.webex.meetingmanager",
            CallApps::Match { Kind::native, "Webex", "com.webex.meetingmanager" } },
        { "com.apple.WebKit.GPU", CallApps::Match { Kind::browser, "Safari", "com.apple.Safari" } },
        { "com.google.Chrome.helper",
            CallApps::Match { Kind::browser, "Chrome", "com.google.Chrome" } },
        { "us.zoom.Zoom", CallApps::Match { Kind::native, "Zoom", "us.zoom.Zoom" } },
        { "firefox-esr", CallApps::Match { Kind::browser, "Firefox", "firefox" } },
        { "org.mozilla.firefox",
            CallApps::Match { Kind::browser, "Firefox", "org.mozilla.firefox" } },
        { "com.spotify.Client", std::nullopt },
        { "rhythmbox", std::nullopt },
        { "", std::nullopt },
        // The test is case-sensitive.
        { "COM.MICROSOFT.TEAMS", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallApps::match(c.id), c.expected) << c.id.toStdString();
}

TEST(PlaybackAppsTest, ToQuietKeepsOnlyOtherProgramsThatReallyPlay)
{
    struct Case
    {
        const char* what;
        std::vector<AudioProcessSnapshot> processes;
        std::vector<qint32> expectedPIDs;
    };
    const Case cases[] = {
        { "a music player", { playing(10, "rhythmbox") }, { 10 } },
        { "an unknown program", { playing(11, "") }, { 11 } },
        { "the own process", { playing(kOwnPID, "lumavert") }, {} },
        { "an unreadable pid", { playing(0, "rhythmbox") }, {} },
        { "playing and recording", { AudioProcessSnapshot { 1, 12, "audacity", true, true } }, {} },
        { "not playing", { AudioProcessSnapshot { 1, 13, "rhythmbox", false, false } }, {} },
        { "system sounds",
            { playing(14, "com.apple.systemsound"), playing(15, "canberra-gtk-play") }, {} },
        { "speech", { playing(16, "com.apple.speech.synthesis") }, {} },
        { "a native call app", { playing(17, "us.zoom.xos") }, {} },
        { "a browser tab", { playing(18, "firefox") }, { 18 } },
        { "a browser tab in a call",
            { playing(19, "com.apple.WebKit.GPU"), recording(20, "com.apple.WebKit.GPU") }, {} },
        { "a browser whose other process records",
            { playing(21, "google-chrome"), recording(22, "chrome") }, {} },
        { "another browser records", { playing(23, "firefox"), recording(24, "google-chrome") },
            { 23 } },
        { "only the own process records in the browser",
            { playing(25, "firefox"), recording(kOwnPID, "firefox") }, { 25 } },
        { "order kept", { playing(27, "b"), playing(26, "a") }, { 27, 26 } },
    };
    for (const auto& c : cases) {
        std::vector<qint32> pids;
        for (const auto& process : PlaybackApps::toQuiet(c.processes, kOwnPID))
            pids.push_back(process.pid);
        EXPECT_EQ(pids, c.expectedPIDs) << c.what;
    }
}

TEST(PlaybackAppsTest, CallActiveCountsMicrophoneUsersAndPlayingCallApps)
{
    struct Case
    {
        const char* what;
        std::vector<AudioProcessSnapshot> processes;
        bool expected;
    };
    const Case cases[] = {
        { "nothing", {}, false },
        { "a recorder", { recording(10, "audacity") }, true },
        { "the own capture", { recording(kOwnPID, "lumavert") }, false },
        { "a speech service", { recording(11, "com.apple.speech.recognitiond") }, false },
        { "an audio tool", { recording(12, "ai.krisp.app"), recording(13, "easyeffects") }, false },
        { "a call app only playing", { playing(14, "com.tinyspeck.slackmacgap") }, true },
        { "a browser only playing", { playing(15, "firefox") }, false },
        { "music only", { playing(16, "rhythmbox") }, false },
        { "an unknown recorder after music", { playing(16, "rhythmbox"), recording(17, "") },
            true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaybackApps::callActive(c.processes, kOwnPID), c.expected) << c.what;
}

TEST(PlaybackAppsTest, SpeakerRoutes)
{
    const auto hdpn = OutputRoute::headphones;
    struct Case
    {
        AudioTransport transport;
        std::optional<OutputRoute> route;
        bool expected;
    };
    const Case cases[] = {
        { AudioTransport::network, std::nullopt, true },
        { AudioTransport::displayPort, hdpn, true },
        { AudioTransport::hdmi, std::nullopt, true },
        { AudioTransport::builtIn, std::nullopt, true },
        { AudioTransport::builtIn, OutputRoute::speakers, true },
        { AudioTransport::builtIn, hdpn, false },
        { AudioTransport::bluetooth, std::nullopt, false },
        { AudioTransport::usb, std::nullopt, false },
        { AudioTransport::unknown, std::nullopt, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaybackApps::isSpeakers(c.transport, c.route), c.expected) << int(c.transport);
}

TEST(PlaybackAppsTest, BackgroundListenersByPrefix)
{
    EXPECT_TRUE(PlaybackApps::isBackgroundListener("com.apple.speech.foo"));
    EXPECT_TRUE(PlaybackApps::isBackgroundListener("speech-dispatcher"));
    EXPECT_FALSE(PlaybackApps::isBackgroundListener("com.apple.Speech.foo"));
    EXPECT_FALSE(PlaybackApps::isBackgroundListener("us.zoom.xos"));
}

} // namespace
} // namespace lumavert
