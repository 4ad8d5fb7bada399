#include "core/base/PrivateApps.h"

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

bool isPrivateWindow(const QString& title)
{
    const QString lower = title.toLower();
    return lower.contains(QLatin1String("private browsing"))
        || lower.contains(QLatin1String("incognito")) || lower.contains(QLatin1String("(private)"))
        || lower.endsWith(QStringLiteral("\u2014 private"));
}

} // namespace lumavert::ContextHints
