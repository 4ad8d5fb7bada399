#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace lumavert::X11ErrorGuard {

// Xlib's default error handler ends the process. Errors on a registered connection (a grab
// another client holds, a window that vanished between two requests) are answers to us, not
// reasons to exit; errors on other connections go to whoever handled them before.
void registerDisplay(Display* display);
void unregisterDisplay(Display* display);

struct Error
{
    unsigned long serial = 0;
    unsigned char errorCode = 0;
    unsigned char requestCode = 0;
};

// Starts keeping the errors of a registered connection for takeErrors(); a caller that needs to
// know which of its requests the server refused turns this on for its own connection.
void keepErrors(Display* display);
// The errors kept since the last call, oldest first.
std::vector<Error> takeErrors(Display* display);

} // namespace lumavert::X11ErrorGuard
