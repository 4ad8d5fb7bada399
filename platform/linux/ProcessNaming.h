#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumavert::ProcessNaming {

// An application as the workspace names it: its desktop-file id (else a class or program
// name) and the name its desktop file shows.
struct Naming
{
    QString id;
    QString name;
    bool operator==(const Naming&) const = default;
};

// A window of the X server: the desktop file its launcher named, its GTK application id, its
// class names matched against desktop files, else its class.
Naming ofX11Window(qint32 pid, const QByteArray& gtkApplicationID, const QByteArray& instance,
    const QByteArray& windowClass);

// A process that shows no X11 window (a native Wayland client): the desktop file its launcher
// named, then the one its systemd scope names, then one named as the program or `names`
// (its AT-SPI application name, say), then one whose Exec runs the program; else the first
// name, else the program's.
Naming ofProcess(qint32 pid, const QStringList& names = {});

// The desktop-file ids a /proc/<pid>/cgroup file's systemd unit may name, likeliest first:
// desktops start each application in "app-[launcher-]<id>(@<random>.service|-<random>.scope)",
// the id's own dashes escaped ("\x2d"), though some launchers leave them as they are. Empty
// when the unit is no application's.
QStringList idsOfControlGroup(const QByteArray& cgroup);

// The program an Exec line runs, without its folder: "/usr/bin/env FOO=1 gedit %U" runs
// "gedit". Empty when the line names none.
QString programOfExec(const QString& exec);

} // namespace lumavert::ProcessNaming
