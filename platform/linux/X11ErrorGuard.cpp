#include "platform/linux/X11ErrorGuard.h"

#include <mutex>
#include <set>

namespace lumavert::X11ErrorGuard {
namespace {

std::mutex errorMutex;
std::set<Display*> ownDisplays;
XErrorHandler previousHandler = nullptr;

int ignoreOwnErrors(Display* display, XErrorEvent* error)
{
    {
        std::lock_guard lock(errorMutex);
        if (ownDisplays.contains(display))
            return 0;
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

} // namespace

void registerDisplay(Display* display)
{
    std::lock_guard lock(errorMutex);
    if (ownDisplays.empty()) {
        XErrorHandler previous = XSetErrorHandler(ignoreOwnErrors);
        if (previous != ignoreOwnErrors)
            previousHandler = previous;
    }
    ownDisplays.insert(display);
}

void unregisterDisplay(Display* display)
{
    std::lock_guard lock(errorMutex);
    ownDisplays.erase(display);
}

} // namespace lumavert::X11ErrorGuard
