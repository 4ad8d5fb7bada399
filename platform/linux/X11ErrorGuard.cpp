#include "platform/linux/X11ErrorGuard.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace lumavert::X11ErrorGuard {
namespace {

// Enough for every grab of one change of grabs; more is noise nobody reads.
constexpr size_t keptLimit = 4096;

std::mutex errorMutex;
std::set<Display*> ownDisplays;
std::map<Display*, std::vector<Error>> keptErrors;
XErrorHandler previousHandler = nullptr;

int ignoreOwnErrors(Display* display, XErrorEvent* error)
{
    {
        std::lock_guard lock(errorMutex);
        if (ownDisplays.contains(display)) {
            const auto kept = keptErrors.find(display);
            if (kept != keptErrors.end() && kept->second.size() < keptLimit)
                kept->second.push_back({ error->serial, error->error_code, error->request_code });
            return 0;
        }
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
    keptErrors.erase(display);
}

void keepErrors(Display* display)
{
    std::lock_guard lock(errorMutex);
    keptErrors.try_emplace(display);
}

std::vector<Error> takeErrors(Display* display)
{
    std::lock_guard lock(errorMutex);
    const auto kept = keptErrors.find(display);
    if (kept == keptErrors.end())
        return {};
    return std::exchange(kept->second, {});
}

} // namespace lumavert::X11ErrorGuard
