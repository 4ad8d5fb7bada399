#pragma once

#include <functional>

namespace lumavert {

// Whether a usable network path exists. Updates arrive on the main thread: the first one soon
// after start(), then one whenever the status changes.
class NetworkMonitor
{
public:
    enum class PathStatus { satisfied, unsatisfied, requiresConnection };
    using PathUpdateHandler = std::function<void(PathStatus)>;

    virtual ~NetworkMonitor() = default;

    // Set before start().
    virtual void setPathUpdateHandler(PathUpdateHandler handler) = 0;
    // Starts delivering updates; called once.
    virtual void start() = 0;
};

} // namespace lumavert
