#pragma once

#include "tests/support/DesktopField.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

namespace lumavert::test {

// A native Wayland window the application writes into, named for the test's name.
struct WaylandTarget
{
    const char* name;
    DesktopField::Kind kind;
};

inline void PrintTo(const WaylandTarget& target, std::ostream* out)
{
    *out << target.name;
}

// The application's windows of one role that are on screen (viewable), from the X server it is
// a client of (Xwayland): their ids, and each one's _NET_WM_STATE.
QStringList shownWindows(qint64 pid, const QString& role);
QStringList shownWindowsStates(qint64 pid, const QString& role);
// Where the X server has the window (a compositor's placement shows there too); nothing when
// it is gone.
std::optional<QRect> windowFrame(const QString& window);
// Where the X server has the application's overlay window titled `title` (the writing tools, the
// Ask panel; the pill is one too); nothing while none shows.
std::optional<QRect> overlayFrame(qint64 pid, const QString& title);
// The X server's input focus, as xdotool names windows; empty when it can't be read.
QString inputFocusWindow();

// Whether the process's window becomes the active one within the time, as AT-SPI tells it: the
// application asks the same, and native Wayland windows tell no one else.
bool becomesFront(qint64 pid, int timeoutMs = 15000);

} // namespace lumavert::test
