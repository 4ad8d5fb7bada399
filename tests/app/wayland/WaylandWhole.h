#pragma once

#include "tests/support/DesktopField.h"

#include <QString>
#include <QStringList>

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
// a client of (Xwayland), each with its _NET_WM_STATE.
QStringList shownWindowsStates(qint64 pid, const QString& role);

// Whether the process's window becomes the active one within the time, as AT-SPI tells it: the
// application asks the same, and native Wayland windows tell no one else.
bool becomesFront(qint64 pid, int timeoutMs = 15000);

} // namespace lumavert::test
