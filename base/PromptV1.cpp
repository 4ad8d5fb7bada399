#include "base/PromptV1.h"

#include <QHash>

namespace lumavert::PromptV1 {
namespace {

const QHash<QString, ToneCategory>& bundleTable()
{
    // macOS identifiers, then the desktop-file ids of the same applications on Linux.
    static const QHash<QString, ToneCategory> table = [] {
        QHash<QString, ToneCategory> t;
        const auto add = [&t](ToneCategory category, std::initializer_list<const char*> ids) {
            for (const char* id : ids)
                t.insert(QString::fromLatin1(id), category);
        };
        add(ToneCategory::email,
            { "com.apple.mail", "com.google.Gmail", "com.readdle.smartemail-Mac",
                "com.superhuman.electron", "com.microsoft.Outlook",
                // Linux
                "org.gnome.Evolution", "thunderbird", "org.mozilla.Thunderbird",
                "net.thunderbird.Thunderbird", "org.kde.kmail2", "org.gnome.Geary", "geary",
                "mailspring", "com.getmailspring.Mailspring" });
        add(ToneCategory::workChat,
            { "com.tinyspeck.slackmacgap", "com.microsoft.teams2", "com.hnc.Discord",
                // Linux
                "slack", "com.slack.Slack", "teams-for-linux",
                "com.github.IsmaelMartinez.teams_for_linux", "discord", "com.discordapp.Discord" });
        add(ToneCategory::personalChat,
            { "com.apple.MobileSMS", "ru.keepcoder.Telegram", "org.telegram.desktop",
                "net.whatsapp.WhatsApp", "com.facebook.archon",
                // Linux (org.telegram.desktop is the same id on both)
                "telegramdesktop", "signal-desktop", "org.signal.Signal", "whatsapp-for-linux",
                "com.github.eneshecan.WhatsAppForLinux", "caprine", "com.sindresorhus.Caprine" });
        add(ToneCategory::code,
            { "com.apple.dt.Xcode", "com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92",
                "com.googlecode.iterm2", "com.apple.Terminal", "dev.warp.Warp-Stable",
                "com.exafunction.windsurf", "com.google.android.studio", "com.jetbrains.intellij",
                "dev.zed.Zed", "io.alacritty", "com.mitchellh.ghostty", "net.kovidgoyal.kitty",
                "com.github.wez.wezterm",
                // Linux (dev.zed.Zed and com.mitchellh.ghostty are the same ids on both)
                "code", "com.visualstudio.code", "code-oss", "codium", "com.vscodium.codium",
                "cursor", "windsurf", "jetbrains-idea", "jetbrains-idea-ce", "jetbrains-studio",
                "android-studio", "org.gnome.Terminal", "org.gnome.Console", "org.kde.konsole",
                "xterm", "Alacritty", "dev.warp.Warp", "kitty", "org.wezfurlong.wezterm",
                "com.gexperts.Tilix", "xfce4-terminal" });
        add(ToneCategory::aiChat,
            { "com.openai.chat", "com.anthropic.claudefordesktop", "ai.perplexity.mac" });
        return t;
    }();
    return table;
}

} // namespace

QString rawValue(ToneCategory category)
{
    switch (category) {
    case ToneCategory::email:
        return QStringLiteral("email");
    case ToneCategory::workChat:
        return QStringLiteral("workChat");
    case ToneCategory::personalChat:
        return QStringLiteral("personalChat");
    case ToneCategory::code:
        return QStringLiteral("code");
    case ToneCategory::aiChat:
        return QStringLiteral("aiChat");
    case ToneCategory::neutral:
        return QStringLiteral("neutral");
    }
    return {};
}

std::optional<ToneCategory> toneCategoryFromRaw(const QString& raw)
{
    for (ToneCategory category : kAllToneCategories)
        if (rawValue(category) == raw)
            return category;
    return std::nullopt;
}

ToneCategory toneCategoryForBundleID(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return ToneCategory::neutral;
    return bundleTable().value(*bundleID, ToneCategory::neutral);
}

QString title(ToneCategory category)
{
    switch (category) {
    case ToneCategory::email:
        return QStringLiteral("Email");
    case ToneCategory::workChat:
        return QStringLiteral("Work messages");
    case ToneCategory::personalChat:
        return QStringLiteral("Personal messages");
    case ToneCategory::code:
        return QStringLiteral("Code");
    case ToneCategory::aiChat:
        return QStringLiteral("AI chats");
    case ToneCategory::neutral:
        return QStringLiteral("Everything else");
    }
    return {};
}

bool isChat(ToneCategory category)
{
    return category == ToneCategory::workChat || category == ToneCategory::personalChat;
}

bool isPromptApp(ToneCategory category)
{
    return category == ToneCategory::code || category == ToneCategory::aiChat;
}

WritingStyle defaultStyle(ToneCategory category)
{
    return isChat(category) ? WritingStyle::casual : WritingStyle::formal;
}

} // namespace lumavert::PromptV1
