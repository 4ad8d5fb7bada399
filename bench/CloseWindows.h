#pragma once

#include <QStringList>
#include <QtGlobal>

namespace lumavert::test {

// Asks each ordinary window the process has to close, shown or minimized, as its title bar's close
// button does (the pill and panels, of other window types, stay), and those of other types titled
// as in `alsoTitled` (a panel with a close button of its own). Gives how many were asked.
int closeWindowsOf(qint64 pid, const QStringList& alsoTitled = {});

} // namespace lumavert::test
