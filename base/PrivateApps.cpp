#include "base/PrivateApps.h"

namespace lumavert::ContextHints {

const QSet<QString>& privateApps()
{
    static const QSet<QString> apps {
        QStringLiteral("com.agilebits.onepassword7"),
        QStringLiteral("com.1password.1password"),
        QStringLiteral("com.agilebits.onepassword-osx"),
        QStringLiteral("com.bitwarden.desktop"),
        QStringLiteral("com.lastpass.LastPass"),
        QStringLiteral("com.dashlane.dashlanephonefinal"),
        QStringLiteral("com.dashlane.Dashlane"),
        QStringLiteral("org.keepassxc.keepassxc"),
        QStringLiteral("com.apple.keychainaccess"),
        QStringLiteral("com.apple.Passwords"),
        QStringLiteral("com.apple.systempreferences"),
        QStringLiteral("com.apple.Wallet"),
        QStringLiteral("com.enpass.Enpass"),
        QStringLiteral("me.proton.pass.electron"),
        QStringLiteral("com.nordpass.macos.NordPass"),
        // The same kinds of application by their desktop-file ids here.
        QStringLiteral("org.keepassxc.KeePassXC"),
        QStringLiteral("1password"),
        QStringLiteral("bitwarden"),
        QStringLiteral("org.gnome.seahorse.Application"),
        QStringLiteral("org.gnome.World.Secrets"),
        QStringLiteral("org.kde.keepsecret"),
        QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("gnome-control-center"),
        QStringLiteral("org.gnome.Settings"),
        QStringLiteral("systemsettings"),
        QStringLiteral("org.kde.systemsettings"),
        QStringLiteral("proton-pass"),
    };
    return apps;
}

const QSet<QString>& linuxPrivateApps()
{
    static const QSet<QString> apps = [] {
        const char* ids[] = {
            // KeePassXC, KeePass
            "org.keepassxc.keepassxc",
            "keepassxc",
            "keepassxc.desktop",
            "keepass",
            "keepass2",
            "org.keepass.keepass",
            // 1Password, Bitwarden, Enpass, Proton Pass, NordPass, Dashlane, LastPass
            "1password",
            "com.1password.1password",
            "bitwarden",
            "com.bitwarden.desktop",
            "enpass",
            "com.enpass.enpass",
            "proton-pass",
            "proton.pass",
            "me.proton.pass",
            "nordpass",
            "com.nordpass.nordpass",
            "dashlane",
            "lastpass",
            // Keyrings and secret stores
            "org.gnome.seahorse.application",
            "seahorse",
            "org.gnome.world.secrets",
            "gnome-passwordsafe",
            "org.kde.kwalletmanager5",
            "org.kde.kwalletmanager",
            "kwalletmanager5",
            "kwalletmanager",
            "org.kde.keepsecret",
            "gopass",
            "qtpass",
            "org.qtpass.qtpass",
            // Wallets
            "org.electrum.electrum",
            "electrum",
            "exodus",
            // System settings
            "gnome-control-center",
            "org.gnome.settings",
            "org.gnome.controlcenter",
            "systemsettings",
            "org.kde.systemsettings",
            "xfce-settings-manager",
            "xfce4-settings-manager",
            "cinnamon-settings",
            "mate-control-center",
            "lxqt-config",
            "budgie-control-center",
        };
        QSet<QString> set;
        for (const char* id : ids)
            set.insert(QString::fromLatin1(id));
        return set;
    }();
    return apps;
}

bool isPrivateApp(const QString& appID)
{
    if (appID.isEmpty())
        return false;
    if (privateApps().contains(appID))
        return true;
    const QString lower = appID.toLower();
    if (linuxPrivateApps().contains(lower))
        return true;
    if (lower.endsWith(QLatin1String(".desktop")) && isPrivateApp(lower.chopped(8)))
        return true;
    // Flatpak and snap packages spell the same ids in other cases; a password manager must
    // never slip through on its spelling.
    for (const QString& id : privateApps()) {
        if (id.compare(lower, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isPrivateWindow(const QString& title)
{
    const QString lower = title.toLower();
    return lower.contains(QLatin1String("private browsing"))
        || lower.contains(QLatin1String("incognito")) || lower.contains(QLatin1String("(private)"))
        || lower.endsWith(QStringLiteral("\u2014 private"));
}

} // namespace lumavert::ContextHints
