#pragma once

#include <X11/Xlib.h>

namespace lumavert::X11ErrorGuard {

// Xlib's default error handler ends the process. Errors on a registered connection (a grab
// another client holds, a window that vanished between two requests) are answers to us, not
// reasons to exit; errors on other connections go to whoever handled them before.
void registerDisplay(Display* display);
void unregisterDisplay(Display* display);

} // namespace lumavert::X11ErrorGuard
