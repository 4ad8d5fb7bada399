#include "core/foundation/TalkKeyWords.h"

#include <QStringList>

namespace lumavert {

ShortcutDesktop shortcutDesktopNamed(const QString& currentDesktop)
{
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto named = [&names](const char* name) {
        return names.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    if (named("KDE"))
        return ShortcutDesktop::kde;
    if (named("GNOME"))
        return ShortcutDesktop::gnome;
    if (named("sway"))
        return ShortcutDesktop::sway;
    return ShortcutDesktop::other;
}

bool TalkKeyWords::tapsHeard() const
{
    // The desktop's shortcuts tell no other key, so no tap locks and no chord is told apart.
    return !unavailable && kind == TalkKeyKind::heldKey && source == TalkKeySource::keyboard;
}

QString TalkKeyWords::shortcutPlace() const
{
    switch (desktop) {
    case ShortcutDesktop::gnome:
        return QStringLiteral("Settings › Keyboard › Keyboard Shortcuts › Custom Shortcuts");
    case ShortcutDesktop::kde:
        return QStringLiteral("System Settings › Shortcuts");
    case ShortcutDesktop::sway:
        return QStringLiteral("sway's config");
    case ShortcutDesktop::other:
        break;
    }
    return QStringLiteral("the desktop's keyboard settings");
}

QString TalkKeyWords::makeShortcut(const QString& command) const
{
    if (desktop == ShortcutDesktop::sway) {
        // The keys the README suggests, none of which sway's own config binds.
        const QChar letter = command == QLatin1String(askCommand) ? QLatin1Char('a')
            : command.endsWith(QLatin1String("--writing-tools"))  ? QLatin1Char('w')
                                                                  : QLatin1Char('d');
        return QStringLiteral("Add “bindsym $mod+Shift+%1 exec %2” to sway's config.")
            .arg(letter)
            .arg(command);
    }
    return QStringLiteral("Make a shortcut that runs “%1” in %2.").arg(command, shortcutPlace());
}

QString TalkKeyWords::readyLine() const
{
    if (unavailable)
        return QStringLiteral("The talk key isn't available — click the pill to dictate");
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Ready — hold ") + displayName(key, source)
            + QStringLiteral(" to dictate");
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Ready — press ") + displayName(key, source)
            + QStringLiteral(" to dictate");
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("Ready — press your desktop shortcut to dictate");
}

QString TalkKeyWords::pageLine() const
{
    // The command stays whole on its own line.
    if (unavailable)
        return QStringLiteral("The talk key isn't available right now; click the pill to "
                              "dictate.\n")
            + makeShortcut();
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Hold ") + keyName() + QStringLiteral(" anywhere and talk.");
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press ") + keyName()
            + QStringLiteral(" anywhere and talk; press it again to finish.");
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("Press your desktop shortcut anywhere and talk; press it again to "
                          "finish, or click the pill.\n")
        + makeShortcut();
}

QString TalkKeyWords::footerLine() const
{
    if (unavailable)
        return QStringLiteral("Talk key isn't available");
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Hold to talk");
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press to talk");
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("Desktop shortcut to talk");
}

QString TalkKeyWords::dictateTitle() const
{
    if (unavailable)
        return QStringLiteral("Dictate · the talk key isn't available");
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Dictate · hold ") + keyName();
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Dictate · press ") + keyName();
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("Dictate · or press your desktop shortcut");
}

QString TalkKeyWords::promptVerb() const
{
    return kind == TalkKeyKind::pressOnly ? QStringLiteral("Press") : QStringLiteral("Hold");
}

QString TalkKeyWords::promptRest() const
{
    return kind == TalkKeyKind::pressOnly ? QStringLiteral("anywhere, talk, and press it again.")
                                          : QStringLiteral("anywhere and start talking.");
}

QString TalkKeyWords::wholePrompt() const
{
    if (unavailable)
        return QStringLiteral("Click the pill at the bottom of the screen and start talking.");
    return QStringLiteral("Press your desktop shortcut, or click the pill at the bottom of the "
                          "screen, and start talking.");
}

QString TalkKeyWords::welcomeLine() const
{
    const QString rest
        = QStringLiteral("the cleaned-up words appear in whatever text field has focus.");
    if (unavailable)
        return QStringLiteral("Click the pill and speak: ") + rest;
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Hold a key, speak, let go: ") + rest;
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press a key, speak, press it again: ") + rest;
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("Press a shortcut, speak, press it again: ") + rest;
}

QString TalkKeyWords::keyStepTitle() const
{
    if (unavailable)
        return QStringLiteral("The talk key");
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Hold the talk key");
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press the talk key");
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("Make a desktop shortcut");
}

QString TalkKeyWords::keyStepLine() const
{
    if (unavailable)
        return QStringLiteral("The talk key isn't available right now; click the pill to "
                              "dictate. ")
            + makeShortcut();
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Press and hold %1 until the key below goes down.").arg(keyName());
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press %1 once: the key below stays down until you press it again.")
            .arg(keyName());
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral("This desktop lets no app hear a held key. ") + makeShortcut()
        + QStringLiteral(" One press starts dictating, the next finishes.");
}

QString TalkKeyWords::tryItLine() const
{
    if (unavailable)
        return QStringLiteral("Click the field, then the pill, and say a sentence.");
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Click the field, hold %1, say a sentence and let go.")
            .arg(keyName());
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Click the field, press %1, say a sentence and press it again.")
            .arg(keyName());
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral(
        "Click the field, press your desktop shortcut, say a sentence and press it again.");
}

QString TalkKeyWords::doneLine() const
{
    if (unavailable)
        return QStringLiteral("Click the pill in any text field to dictate.");
    switch (kind) {
    case TalkKeyKind::heldKey:
        return QStringLiteral("Hold %1 in any text field to dictate.").arg(keyName());
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press %1 in any text field to dictate, and again to finish.")
            .arg(keyName());
    case TalkKeyKind::desktopShortcut:
        break;
    }
    return QStringLiteral(
        "Press your desktop shortcut in any text field to dictate, and again to finish.");
}

} // namespace lumavert
