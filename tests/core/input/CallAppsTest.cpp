#include "core/input/CallApps.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(CallAppsMatchTest, ExecutablesMatchByNameAndReverseDnsIdsByPrefix)
{
    using Kind = CallApps::Match::Kind;
    struct Case
    {
        const char* id;
        std::optional<CallApps::Match> expected;
    };
    const auto native = [](const char* name, const char* id) {
        return CallApps::Match { Kind::native, name, id };
    };
    const auto browser = [](const char* name, const char* app) {
        return CallApps::Match { Kind::browser, name, app };
    };
    const Case cases[] = {
        // Longer program names are other programs.
        { "zoomer", std::nullopt },
        { "teamspeak3", std::nullopt },
        { "operator", std::nullopt },
        { "slackware-installer", std::nullopt },
        { "discordo", std::nullopt },
        { "firefoxpwa", std::nullopt },
        { "zoom", native("Zoom", "zoom") },
        { "teams", native("Microsoft Teams", "teams") },
        { "teams-for-linux", native("Microsoft Teams", "teams-for-linux") },
        // A vendor's id covers its programs.
        { "us.zoom.Zoom", native("Zoom", "us.zoom.Zoom") },
        { "com.webex.meetingmanager", native("Webex", "com.webex.meetingmanager") },
        { "com.skype.skype", native("Skype", "com.skype.skype") },
        { "com.operasoftware.OperaNext", browser("Opera", "com.operasoftware.Opera") },
        { "opera", browser("Opera", "opera") },
        { "firefox-esr", browser("Firefox", "firefox") },
        { "vivaldi-bin", browser("Vivaldi", "vivaldi-stable") },
        { "chrome", browser("Chrome", "google-chrome") },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallApps::match(QString::fromLatin1(c.id)), c.expected) << c.id;
}

TEST(CallAppsMeetingNameTest, NamesTheServiceOfABrowserTitle)
{
    struct Case
    {
        const char* title;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "Meet - abc-defg-hij - Chromium", "Google Meet" },
        { "MEET - abc-defg-hij", "Google Meet" },
        { "https://meet.google.com/abc-defg-hij", "Google Meet" },
        { "Weekly sync | Google Meet — Mozilla Firefox", "Google Meet" },
        // "meet - " counts only at the start.
        { "Team meet - notes", std::nullopt },
        { "Chat | MICROSOFT TEAMS", "Microsoft Teams" },
        { "teams.live.com/meet/123", "Microsoft Teams" },
        { "Zoom Meeting", "Zoom" },
        { "zOoM webinar", "Zoom" },
        { "Whereby room", "Whereby" },
        { "Cisco WEBEX", "Webex" },
        { "Jitsi Meet", "Jitsi" },
        // Zoom is tested before Webex.
        { "Webex or Zoom?", "Zoom" },
        { "", std::nullopt },
        { "Inbox - Mozilla Thunderbird", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallApps::meetingName(QString::fromUtf8(c.title)), c.expected) << c.title;
}

} // namespace
} // namespace lumavert
