#include "platform/linux/DesktopSettingsPanes.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Pane = SystemSettingsPanes::Pane;

// Each page opens through one fixed command of the desktop's own settings program; a page the
// desktop lacks, and an unknown desktop, start nothing.
TEST(DesktopSettingsPanes, FixedCommandPerDesktopAndPane)
{
    struct Case
    {
        const char* desktop;
        Pane pane;
        QStringList argv;
    };
    const Case cases[] = {
        { "GNOME", Pane::microphone, { "gnome-control-center", "sound" } },
        { "ubuntu:GNOME", Pane::accessibility, { "gnome-control-center", "universal-access" } },
        { "GNOME", Pane::keyboard, { "gnome-control-center", "keyboard" } },
        { "GNOME", Pane::calendars, { "gnome-control-center", "online-accounts" } },
        { "GNOME", Pane::screenCapture, {} },
        { "KDE", Pane::microphone, { "systemsettings", "kcm_pulseaudio" } },
        { "kde", Pane::keyboard, { "systemsettings", "kcm_keyboard" } },
        { "KDE", Pane::calendars, {} },
        { "XFCE", Pane::microphone, {} },
        { "", Pane::keyboard, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.desktop) + " " + SystemSettingsPanes::rawValue(c.pane).toStdString());
        QStringList started;
        DesktopSettingsPanes panes(QString::fromLatin1(c.desktop).isEmpty() ? "none" : c.desktop,
            [&](const QString& program, const QStringList& arguments) {
                started = QStringList { program } + arguments;
                return true;
            });
        EXPECT_EQ(DesktopSettingsPanes::command(c.desktop, c.pane), c.argv);
        EXPECT_EQ(panes.open(c.pane), !c.argv.isEmpty());
        EXPECT_EQ(started, c.argv);
    }
}

TEST(DesktopSettingsPanes, AProgramThatIsNotInstalledOpensNothing)
{
    DesktopSettingsPanes panes("GNOME", [](const QString&, const QStringList&) { return false; });
    EXPECT_FALSE(panes.open(Pane::microphone));
}

} // namespace
} // namespace lumavert
