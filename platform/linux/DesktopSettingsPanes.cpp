#include "platform/linux/DesktopSettingsPanes.h"

#include <QProcess>
#include <QStandardPaths>

namespace lumavert {
namespace {

bool startDetached(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    return !path.isEmpty() && QProcess::startDetached(path, arguments);
}

bool isDesktop(const QString& desktops, QStringView name)
{
    for (const QString& part : desktops.split(u':', Qt::SkipEmptyParts))
        if (part.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

DesktopSettingsPanes::DesktopSettingsPanes(QString desktop, Launcher launch)
    : m_desktop(desktop.isEmpty() ? qEnvironmentVariable("XDG_CURRENT_DESKTOP") : desktop)
    , m_launch(launch ? std::move(launch) : Launcher(startDetached))
{
}

QStringList DesktopSettingsPanes::command(const QString& desktop, Pane pane)
{
    if (isDesktop(desktop, u"KDE")) {
        switch (pane) {
        case Pane::microphone:
            return { QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio") };
        case Pane::accessibility:
            return { QStringLiteral("systemsettings"), QStringLiteral("kcm_access") };
        case Pane::keyboard:
            return { QStringLiteral("systemsettings"), QStringLiteral("kcm_keyboard") };
        case Pane::calendars:
        case Pane::screenCapture:
            return {};
        }
    }
    if (isDesktop(desktop, u"GNOME") || isDesktop(desktop, u"Unity")
        || isDesktop(desktop, u"Budgie")) {
        switch (pane) {
        case Pane::microphone:
            return { QStringLiteral("gnome-control-center"), QStringLiteral("sound") };
        case Pane::accessibility:
            return { QStringLiteral("gnome-control-center"), QStringLiteral("universal-access") };
        case Pane::keyboard:
            return { QStringLiteral("gnome-control-center"), QStringLiteral("keyboard") };
        case Pane::calendars:
            return { QStringLiteral("gnome-control-center"), QStringLiteral("online-accounts") };
        case Pane::screenCapture:
            return {};
        }
    }
    return {};
}

bool DesktopSettingsPanes::canOpen(Pane pane)
{
    const QStringList argv = command(m_desktop, pane);
    return !argv.isEmpty() && !QStandardPaths::findExecutable(argv.first()).isEmpty();
}

bool DesktopSettingsPanes::open(Pane pane)
{
    const QStringList argv = command(m_desktop, pane);
    if (argv.isEmpty())
        return false;
    return m_launch(argv.first(), argv.mid(1));
}

} // namespace lumavert
