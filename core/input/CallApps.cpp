#include "core/input/CallApps.h"

namespace lumavert::CallApps {

const std::array<NativeApp, 33> nativeApps { {
    { "us.zoom.xos", "Zoom" },
    { "com.microsoft.teams", "Microsoft Teams" },
    { "com.cisco.webex", "Webex" },
    { "com.webex.", "Webex" },
    { "com.apple.FaceTime", "FaceTime" },
    { "com.apple.avconferenced", "FaceTime" },
    { "com.tinyspeck.slackmacgap", "Slack" },
    { "com.hnc.Discord", "Discord" },
    { "com.skype.", "Skype" },
    { "co.teamport.around", "Around" },
    { "com.whereby.", "Whereby" },
    { "ru.keepcoder.Telegram", "Telegram" },
    { "net.whatsapp.WhatsApp", "WhatsApp" },
    { "com.google.meet", "Google Meet" },
    // Linux.
    { "us.zoom.Zoom", "Zoom" },
    { "zoom", "Zoom" },
    { "ZoomWebinar", "Zoom" },
    { "com.microsoft.Teams", "Microsoft Teams" },
    { "teams-for-linux", "Microsoft Teams" },
    { "teams", "Microsoft Teams" },
    { "webex", "Webex" },
    { "com.slack.Slack", "Slack" },
    { "slack", "Slack" },
    { "com.discordapp.Discord", "Discord" },
    { "discord", "Discord" },
    { "Discord", "Discord" },
    { "skypeforlinux", "Skype" },
    { "org.telegram.desktop", "Telegram" },
    { "telegram-desktop", "Telegram" },
    { "Telegram", "Telegram" },
    { "whatsapp", "WhatsApp" },
    { "org.jitsi.jitsi-meet", "Jitsi Meet" },
    { "jitsi-meet", "Jitsi Meet" },
} };

const std::array<Browser, 30> browsers { {
    { "com.google.Chrome", "com.google.Chrome", "Chrome" },
    { "company.thebrowser.Browser", "company.thebrowser.Browser", "Arc" },
    { "com.microsoft.edgemac", "com.microsoft.edgemac", "Edge" },
    { "com.brave.Browser", "com.brave.Browser", "Brave" },
    { "org.mozilla.firefox", "org.mozilla.firefox", "Firefox" },
    { "com.operasoftware.Opera", "com.operasoftware.Opera", "Opera" },
    { "com.vivaldi.Vivaldi", "com.vivaldi.Vivaldi", "Vivaldi" },
    { "com.apple.WebKit.GPU", "com.apple.Safari", "Safari" },
    // Linux: the executable names and desktop-file ids of the same browsers, each spelled out.
    { "google-chrome", "google-chrome", "Chrome" },
    { "google-chrome-stable", "google-chrome", "Chrome" },
    { "chrome", "google-chrome", "Chrome" },
    { "org.chromium.Chromium", "org.chromium.Chromium", "Chromium" },
    { "chromium", "chromium", "Chromium" },
    { "chromium-browser", "chromium-browser", "Chromium" },
    { "com.microsoft.Edge", "com.microsoft.Edge", "Edge" },
    { "microsoft-edge", "microsoft-edge", "Edge" },
    { "microsoft-edge-stable", "microsoft-edge", "Edge" },
    { "msedge", "microsoft-edge", "Edge" },
    { "brave", "brave-browser", "Brave" },
    { "brave-browser", "brave-browser", "Brave" },
    { "firefox", "firefox", "Firefox" },
    { "firefox-esr", "firefox", "Firefox" },
    { "org.mozilla.Firefox", "org.mozilla.firefox", "Firefox" },
    { "com.opera.Opera", "com.opera.Opera", "Opera" },
    { "opera", "opera", "Opera" },
    { "vivaldi", "vivaldi-stable", "Vivaldi" },
    { "vivaldi-bin", "vivaldi-stable", "Vivaldi" },
    { "vivaldi-stable", "vivaldi-stable", "Vivaldi" },
    { "org.gnome.Epiphany", "org.gnome.Epiphany", "Web" },
    { "epiphany", "org.gnome.Epiphany", "Web" },
} };

bool matches(const QString& bundleID, const char* row)
{
    // A reverse-DNS id names its vendor, so what follows it is the same program ("com.webex.");
    // an executable name is one program only ("zoom" is not "zoomer").
    const QLatin1String key(row);
    return key.contains(QLatin1Char('.')) ? bundleID.startsWith(key) : bundleID == key;
}

std::optional<Match> match(const QString& bundleID)
{
    for (const auto& row : nativeApps) {
        if (matches(bundleID, row.prefix))
            return Match { Match::Kind::native, QString::fromUtf8(row.name), bundleID };
    }
    for (const auto& row : browsers) {
        if (matches(bundleID, row.prefix))
            return Match { Match::Kind::browser, QString::fromUtf8(row.name),
                QString::fromUtf8(row.app) };
    }
    return std::nullopt;
}

std::optional<QString> meetingName(const QString& title)
{
    const QString lower = title.toLower();
    auto has = [&lower](const char* part) { return lower.contains(QLatin1String(part)); };
    if (lower.startsWith(QLatin1String("meet - ")) || has("meet.google.com") || has("google meet"))
        return QStringLiteral("Google Meet");
    if (has("microsoft teams") || has("teams.microsoft.com") || has("teams.live.com"))
        return QStringLiteral("Microsoft Teams");
    // Tested in this order: a title naming two services takes the first.
    for (const char* service : { "zoom", "whereby", "webex", "jitsi" }) {
        if (has(service)) {
            QString name = QString::fromLatin1(service);
            name[0] = name[0].toUpper();
            return name;
        }
    }
    return std::nullopt;
}

} // namespace lumavert::CallApps
