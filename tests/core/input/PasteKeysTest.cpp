#include "core/input/PasteKeys.h"

#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Each terminal by the names the desktops give it: a bare Ctrl+V would reach its program as ^V.
TEST(PasteKeysTest, eachApplicationGetsTheKeysThatPasteThere)
{
    struct Case
    {
        const char* id;
        PasteShortcut keys;
    };
    const Case cases[] = {
        // GNOME's terminal enables its Paste only once it saw what the clipboard holds; by its
        // desktop-file id (GTK's application id on X11) and where only its server's process
        // names it (a Wayland client).
        { "org.gnome.Terminal", PasteShortcut::terminalOnceSeen },
        { "gnome-terminal-server", PasteShortcut::terminalOnceSeen },
        // Other VTE terminals.
        { "org.gnome.Console", PasteShortcut::terminal },
        { "org.gnome.Ptyxis", PasteShortcut::terminal },
        { "com.gexperts.Tilix", PasteShortcut::terminal },
        { "terminator", PasteShortcut::terminal },
        { "xfce4-terminal", PasteShortcut::terminal },
        { "mate-terminal", PasteShortcut::terminal },
        { "lxterminal", PasteShortcut::terminal },
        { "io.elementary.terminal", PasteShortcut::terminal },
        // Konsole by its desktop file, and on X11 by its window class.
        { "org.kde.konsole", PasteShortcut::terminal },
        { "konsole", PasteShortcut::terminal },
        { "Alacritty", PasteShortcut::terminal },
        { "kitty", PasteShortcut::terminal },
        { "foot", PasteShortcut::terminal },
        { "org.codeberg.dnkl.foot", PasteShortcut::terminal },
        { "org.wezfurlong.wezterm", PasteShortcut::terminal },
        // xterm binds no Ctrl+Shift+V; Shift+Insert reads the primary selection.
        { "debian-xterm", PasteShortcut::shiftInsert },
        { "debian-uxterm", PasteShortcut::shiftInsert },
        { "XTerm", PasteShortcut::shiftInsert },
        { "UXTerm", PasteShortcut::shiftInsert },
        // Everything else pastes with Ctrl+V.
        { "org.gnome.TextEditor", PasteShortcut::standard },
        { "org.kde.kate", PasteShortcut::standard },
        { "org.xfce.mousepad", PasteShortcut::standard },
        { "firefox-esr", PasteShortcut::standard },
        { "chromium", PasteShortcut::standard },
        { "code", PasteShortcut::standard },
        { "", PasteShortcut::standard },
        // Names are compared exactly, as every table of applications is.
        { "Konsole", PasteShortcut::standard },
        { "org.gnome.Terminal.Preferences", PasteShortcut::standard },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteKeys::of(QString::fromLatin1(c.id)), c.keys) << c.id;
}

TEST(PasteKeysTest, aTerminalKnownByItsFieldGetsTheTerminalKeys)
{
    // A terminal field inside an editor, found by its role and label.
    EXPECT_EQ(PasteKeys::of(QStringLiteral("code"), true), PasteShortcut::terminal);
    EXPECT_EQ(PasteKeys::of(QString(), true), PasteShortcut::terminal);
    // xterm keeps its own keys.
    EXPECT_EQ(PasteKeys::of(QStringLiteral("XTerm"), true), PasteShortcut::shiftInsert);
}

TEST(PasteKeysTest, theApplicationInFrontGivesItsKeys)
{
    FakeWorkspace workspace;
    EXPECT_EQ(PasteKeys::ofFront(workspace), PasteShortcut::standard) << "nothing in front";
    workspace.add({ 31, QStringLiteral("org.kde.konsole"), QStringLiteral("Konsole") });
    workspace.add({ 32, QStringLiteral("org.kde.kate"), QStringLiteral("Kate") });
    workspace.setFrontmost(31);
    EXPECT_EQ(PasteKeys::ofFront(workspace), PasteShortcut::terminal);
    workspace.setFrontmost(32);
    EXPECT_EQ(PasteKeys::ofFront(workspace), PasteShortcut::standard);
}

TEST(PasteKeysTest, theKeysAreNamedAsTheUserPressesThem)
{
    EXPECT_EQ(PasteKeys::name(PasteShortcut::standard), QStringLiteral("Ctrl+V"));
    EXPECT_EQ(PasteKeys::name(PasteShortcut::terminal), QStringLiteral("Ctrl+Shift+V"));
    EXPECT_EQ(PasteKeys::name(PasteShortcut::terminalOnceSeen), QStringLiteral("Ctrl+Shift+V"));
    EXPECT_EQ(PasteKeys::name(PasteShortcut::shiftInsert), QStringLiteral("Shift+Insert"));
}

} // namespace
} // namespace lumavert
