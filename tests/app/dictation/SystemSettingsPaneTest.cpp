#include "app/dictation/SystemSettingsPane.h"

#include <QSet>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Pane = SystemSettingsPane::Pane;

TEST(SystemSettingsPaneTest, runsTheFirstInstalledCommandOfThePage)
{
    struct Case
    {
        const char* name;
        Pane pane;
        QSet<QString> installed;
        std::optional<QStringList> command;
    };
    const Case cases[] = {
        { "GNOME's sound page", Pane::microphone, { "gnome-control-center", "systemsettings" },
            QStringList { "/usr/bin/gnome-control-center", "sound" } },
        { "KDE's audio page", Pane::microphone, { "systemsettings" },
            QStringList { "/usr/bin/systemsettings", "kcm_pulseaudio" } },
        { "GNOME's accessibility page", Pane::accessibility, { "gnome-control-center" },
            QStringList { "/usr/bin/gnome-control-center", "universal-access" } },
        { "no settings program", Pane::accessibility, {}, std::nullopt },
        { "screen capture has no page", Pane::screenCapture, { "gnome-control-center" },
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto find = [&c](const QString& name) {
            return c.installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        };
        EXPECT_EQ(SystemSettingsPane::command(c.pane, find), c.command);
    }
}

} // namespace
} // namespace lumavert
