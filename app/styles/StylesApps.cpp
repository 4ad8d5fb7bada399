#include "app/styles/StylesApps.h"

#include <algorithm>

namespace lumavert::StylesApps {

using PromptV1::ToneCategory;

const QStringList& defaultApps()
{
    static const QStringList list {
        QStringLiteral("com.apple.MobileSMS"),
        QStringLiteral("net.whatsapp.WhatsApp"),
        QStringLiteral("ru.keepcoder.Telegram"),
        QStringLiteral("com.hnc.Discord"),
        QStringLiteral("com.facebook.archon"),
        QStringLiteral("com.tinyspeck.slackmacgap"),
        QStringLiteral("com.microsoft.teams2"),
        QStringLiteral("com.apple.mail"),
        QStringLiteral("com.google.Gmail"),
        QStringLiteral("com.readdle.smartemail-Mac"),
        QStringLiteral("com.superhuman.electron"),
        QStringLiteral("com.microsoft.Outlook"),
        QStringLiteral("com.openai.chat"),
        QStringLiteral("com.anthropic.claudefordesktop"),
        QStringLiteral("ai.perplexity.mac"),
        QStringLiteral("com.todesktop.230313mzl4w4u92"),
        QStringLiteral("com.microsoft.VSCode"),
        QStringLiteral("com.apple.dt.Xcode"),
        QStringLiteral("dev.zed.Zed"),
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("dev.warp.Warp-Stable"),
        // Desktop-file ids, in the same order of kinds.
        QStringLiteral("org.signal.Signal"),
        QStringLiteral("signal-desktop"),
        QStringLiteral("org.telegram.desktop"),
        QStringLiteral("telegramdesktop"),
        QStringLiteral("com.github.eneshecan.WhatsAppForLinux"),
        QStringLiteral("com.discordapp.Discord"),
        QStringLiteral("discord"),
        QStringLiteral("com.slack.Slack"),
        QStringLiteral("slack"),
        QStringLiteral("teams-for-linux"),
        QStringLiteral("org.mozilla.Thunderbird"),
        QStringLiteral("thunderbird"),
        QStringLiteral("net.thunderbird.Thunderbird"),
        QStringLiteral("org.gnome.Evolution"),
        QStringLiteral("org.gnome.Geary"),
        QStringLiteral("org.kde.kmail2"),
        QStringLiteral("code"),
        QStringLiteral("com.visualstudio.code"),
        QStringLiteral("codium"),
        QStringLiteral("cursor"),
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("xterm"),
    };
    return list;
}

QStringList apps(ToneCategory category, const Placements& placements,
    const std::function<bool(const QString&)>& installed)
{
    QStringList placed;
    for (auto it = placements.cbegin(); it != placements.cend(); ++it)
        if (it.value() == category)
            placed.append(it.key());
    std::sort(placed.begin(), placed.end());

    QStringList result = placed;
    for (const QString& id : defaultApps())
        if (!placements.contains(id) && PromptV1::toneCategoryForBundleID(id) == category)
            result.append(id);

    result.removeIf([&](const QString& id) { return !installed(id); });
    return result;
}

const QList<ToneCategory>& moveCategories()
{
    static const QList<ToneCategory> list { ToneCategory::email, ToneCategory::workChat,
        ToneCategory::personalChat, ToneCategory::neutral, ToneCategory::aiChat,
        ToneCategory::code };
    return list;
}

} // namespace lumavert::StylesApps
