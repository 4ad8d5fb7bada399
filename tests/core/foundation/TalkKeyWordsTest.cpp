#include "core/foundation/TalkKeyWords.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

QStringList everyText(const TalkKeyWords& words)
{
    QStringList texts { words.readyLine(), words.pageLine(), words.footerLine(),
        words.dictateTitle(), words.welcomeLine(), words.keyStepTitle(), words.keyStepLine(),
        words.tryItLine(), words.doneLine() };
    if (words.namesKey())
        texts << words.promptVerb() + QLatin1Char(' ') + words.keyName() + QLatin1Char(' ')
                + words.promptRest();
    else
        texts << words.wholePrompt();
    return texts;
}

const QRegularExpression holdOrTap(
    QStringLiteral("\\bhold|double[- ]tap|let go"), QRegularExpression::CaseInsensitiveOption);

// Every text, for every kind of key on every desktop: a hold, a double tap or a release is said
// only where a held key is heard, and the key is named wherever one can be pressed.
TEST(TalkKeyWords, OnlyAHeldKeyIsToldToBeHeldAndAPressableKeyIsNamed)
{
    for (TalkKeyKind kind :
        { TalkKeyKind::heldKey, TalkKeyKind::pressOnly, TalkKeyKind::desktopShortcut }) {
        for (ShortcutDesktop desktop : { ShortcutDesktop::other, ShortcutDesktop::gnome,
                 ShortcutDesktop::kde, ShortcutDesktop::sway }) {
            for (TalkKeySource source :
                { TalkKeySource::keyboard, TalkKeySource::desktopShortcuts })
                for (bool unavailable : { false, true }) {
                    const TalkKeyWords words { kind, desktop, HotkeyKey::rightOption, source,
                        unavailable };
                    const bool held = kind == TalkKeyKind::heldKey && !unavailable;
                    const QString key = words.keyName();
                    for (const QString& text : everyText(words)) {
                        SCOPED_TRACE(text.toStdString());
                        EXPECT_FALSE(text.isEmpty());
                        if (!held) {
                            EXPECT_FALSE(text.contains(holdOrTap));
                        }
                        if (!words.namesKey()) {
                            EXPECT_FALSE(text.contains(key));
                        }
                    }
                    if (!words.namesKey())
                        continue;
                    for (const QString& text :
                        { words.readyLine(), words.pageLine(), words.dictateTitle(),
                            words.keyStepLine(), words.tryItLine(), words.doneLine() }) {
                        SCOPED_TRACE(text.toStdString());
                        EXPECT_TRUE(text.contains(key));
                        EXPECT_EQ(text.contains(holdOrTap), held);
                    }
                }
        }
    }
}

// Where only a desktop shortcut works, the lines that have room say where it is made and what
// it runs, in the desktop's own words.
TEST(TalkKeyWords, AShortcutIsToldWhereTheDesktopMakesIt)
{
    const struct
    {
        ShortcutDesktop desktop;
        const char* toggle;
        const char* ask;
    } cases[] {
        { ShortcutDesktop::gnome,
            "Make a shortcut that runs “lumavert --toggle-hands-free” in Settings › Keyboard › "
            "Keyboard Shortcuts › Custom Shortcuts.",
            "Make a shortcut that runs “lumavert --toggle-ask” in Settings › Keyboard › Keyboard "
            "Shortcuts › Custom Shortcuts." },
        { ShortcutDesktop::kde,
            "Make a shortcut that runs “lumavert --toggle-hands-free” in System Settings › "
            "Shortcuts.",
            "Make a shortcut that runs “lumavert --toggle-ask” in System Settings › Shortcuts." },
        { ShortcutDesktop::sway,
            "Add “bindsym $mod+Shift+d exec lumavert --toggle-hands-free” to sway's config.",
            "Add “bindsym $mod+Shift+a exec lumavert --toggle-ask” to sway's config." },
        { ShortcutDesktop::other,
            "Make a shortcut that runs “lumavert --toggle-hands-free” in the desktop's keyboard "
            "settings.",
            "Make a shortcut that runs “lumavert --toggle-ask” in the desktop's keyboard "
            "settings." },
    };
    for (const auto& c : cases) {
        const QString toggle = QString::fromUtf8(c.toggle);
        const TalkKeyWords words { TalkKeyKind::desktopShortcut, c.desktop };
        EXPECT_EQ(words.makeShortcut(), toggle);
        EXPECT_EQ(words.makeShortcut(QString::fromLatin1(TalkKeyWords::askCommand)),
            QString::fromUtf8(c.ask));
        EXPECT_EQ(words.makeShortcut(QStringLiteral("lumavert --writing-tools"))
                      .contains(QStringLiteral("$mod+Shift+w")),
            c.desktop == ShortcutDesktop::sway);
        for (const QString& line : { words.pageLine(), words.keyStepLine() })
            EXPECT_TRUE(line.contains(toggle)) << line.toStdString();
        // A key tap that failed says the same way out.
        const TalkKeyWords failed { TalkKeyKind::heldKey, c.desktop, HotkeyKey::rightControl,
            TalkKeySource::keyboard, true };
        EXPECT_TRUE(failed.pageLine().contains(toggle)) << failed.pageLine().toStdString();
    }
}

TEST(TalkKeyWords, TheDesktopIsReadFromItsListOfNames)
{
    const struct
    {
        const char* variable;
        ShortcutDesktop desktop;
    } cases[] {
        { "GNOME", ShortcutDesktop::gnome },
        { "ubuntu:GNOME", ShortcutDesktop::gnome },
        { "GNOME-Flashback:GNOME", ShortcutDesktop::gnome },
        { "gnome", ShortcutDesktop::gnome },
        { "KDE", ShortcutDesktop::kde },
        { "sway", ShortcutDesktop::sway },
        { "GNOME-Flashback", ShortcutDesktop::other },
        { "XFCE", ShortcutDesktop::other },
        { "", ShortcutDesktop::other },
        { ":", ShortcutDesktop::other },
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutDesktopNamed(QString::fromLatin1(c.variable)), c.desktop) << c.variable;
}

// Taps and chords are heard only from the keyboard itself, with its key held.
TEST(TalkKeyWords, TapsAreHeardOnlyFromAHeldKeyboardKey)
{
    const struct
    {
        TalkKeyKind kind;
        TalkKeySource source;
        bool unavailable;
        bool taps;
    } cases[] {
        { TalkKeyKind::heldKey, TalkKeySource::keyboard, false, true },
        { TalkKeyKind::heldKey, TalkKeySource::keyboard, true, false },
        { TalkKeyKind::heldKey, TalkKeySource::desktopShortcuts, false, false },
        { TalkKeyKind::pressOnly, TalkKeySource::desktopShortcuts, false, false },
        { TalkKeyKind::desktopShortcut, TalkKeySource::keyboard, false, false },
    };
    for (const auto& c : cases) {
        const TalkKeyWords words { c.kind, ShortcutDesktop::other, HotkeyKey::rightControl,
            c.source, c.unavailable };
        EXPECT_EQ(words.tapsHeard(), c.taps) << int(c.kind) << ' ' << int(c.source);
    }
}

} // namespace
} // namespace lumavert
