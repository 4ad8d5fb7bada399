#include "core/input/AppQuirks.h"

namespace lumavert {

const QSet<QString>& AppQuirks::forcePaste()
{
    static const QSet<QString> ids {
        // macOS
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("dev.warp.Warp-Stable"),
        QStringLiteral("io.alacritty"),
        QStringLiteral("net.kovidgoyal.kitty"),
        QStringLiteral("com.github.wez.wezterm"),
        QStringLiteral("com.mitchellh.ghostty"),
        // Linux desktop-file ids
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("org.gnome.Ptyxis"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("Alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("dev.warp.Warp"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("foot"),
        QStringLiteral("org.codeberg.dnkl.foot"),
        QStringLiteral("footclient"),
        QStringLiteral("org.codeberg.dnkl.footclient"),
        // Where no desktop file matches: Konsole's window class on X11, and GNOME's terminal
        // by its server's program, which runs every window (its desktop file runs the client).
        QStringLiteral("konsole"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("XTerm"),
        QStringLiteral("UXTerm"),
    };
    return ids;
}

const QSet<QString>& AppQuirks::pastesWithShiftInsert()
{
    static const QSet<QString> ids {
        QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("XTerm"),
        QStringLiteral("UXTerm"),
    };
    return ids;
}

const QSet<QString>& AppQuirks::pastesOnceClipboardSeen()
{
    static const QSet<QString> ids {
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("gnome-terminal-server"),
    };
    return ids;
}

const QSet<QString>& AppQuirks::ignoresAccessibleSets()
{
    static const QSet<QString> ids {
        // macOS, and Flathub's desktop-file id
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("org.mozilla.firefoxdeveloperedition"),
        QStringLiteral("org.mozilla.nightly"),
        // Linux desktop-file ids (Debian's and upstream's, the Snap's), then window classes
        QStringLiteral("firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("org.mozilla.Firefox"),
        QStringLiteral("firefox_firefox"),
        QStringLiteral("Firefox"),
        QStringLiteral("Firefox-esr"),
    };
    return ids;
}

const QSet<QString>& AppQuirks::needsManualAccessibility()
{
    static const QSet<QString> ids {
        // macOS
        QStringLiteral("com.tinyspeck.slackmacgap"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.microsoft.VSCode"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.todesktop.230313mzl4w4u92"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.exafunction.windsurf"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.hnc.Discord"),
        QStringLiteral("com.microsoft.teams2"),
        QStringLiteral("com.anthropic.claudefordesktop"),
        QStringLiteral("org.whispersystems.signal-desktop"),
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.spotify.client"),
        QStringLiteral("notion.id"),
        QStringLiteral("md.obsidian"),
        QStringLiteral("com.linear"),
        QStringLiteral("com.figma.Desktop"),
        // Linux desktop-file ids
        QStringLiteral("slack"),
        QStringLiteral("com.slack.Slack"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("code"),
        QStringLiteral("com.visualstudio.code"),
        QStringLiteral("brave-browser"),
        QStringLiteral("cursor"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("windsurf"),
        QStringLiteral("discord"),
        QStringLiteral("com.discordapp.Discord"),
        QStringLiteral("teams-for-linux"),
        QStringLiteral("signal-desktop"),
        QStringLiteral("org.signal.Signal"),
        QStringLiteral("google-chrome"),
        QStringLiteral("chromium"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("spotify"),
        QStringLiteral("com.spotify.Client"),
        QStringLiteral("obsidian"),
        QStringLiteral("md.obsidian.Obsidian"),
    };
    return ids;
}

} // namespace lumavert
