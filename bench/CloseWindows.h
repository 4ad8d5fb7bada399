#pragma once

#include <QtGlobal>

namespace lumavert::test {

// Asks each ordinary window the process has to close, shown or minimized, as its title bar's close
// button does (the pill and panels, of other window types, stay). Gives how many were asked.
int closeWindowsOf(qint64 pid);

} // namespace lumavert::test
