#include "core/base/ContextHintSources.h"

#include "core/base/PrivateApps.h"

namespace lumavert::ContextHints {

QString rawValue(Source source)
{
    switch (source) {
    case Source::field:
        return QStringLiteral("field");
    case Source::window:
        return QStringLiteral("window");
    case Source::calendar:
        return QStringLiteral("calendar");
    case Source::code:
        return QStringLiteral("code");
    case Source::title:
        return QStringLiteral("title");
    }
    return {};
}

std::optional<Source> sourceFromRawValue(const QString& raw)
{
    for (Source source :
        { Source::field, Source::window, Source::calendar, Source::code, Source::title }) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

QString label(Source source)
{
    switch (source) {
    case Source::field:
        return QStringLiteral("what you're writing");
    case Source::window:
        return QStringLiteral("this window");
    case Source::calendar:
        return QStringLiteral("your calendar");
    case Source::code:
        return QStringLiteral("the open project");
    case Source::title:
        return QStringLiteral("the window title");
    }
    return {};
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
            "systemsettings",
            "org.kde.systemsettings",
            "xfce-settings-manager",
            "cinnamon-settings",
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

} // namespace lumavert::ContextHints
