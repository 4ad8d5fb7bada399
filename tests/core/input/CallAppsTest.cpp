#include "core/input/CallApps.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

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
