#pragma once

#include "platform/NetworkMonitor.h"

#include <optional>

namespace lumavert {

// A network path that tests switch by hand. Updates are delivered at once, on the caller's
// thread; before start() they are only remembered, and start() reports the last one.
class FakeNetworkMonitor final : public NetworkMonitor
{
public:
    explicit FakeNetworkMonitor(std::optional<PathStatus> initial = PathStatus::satisfied)
        : m_status(initial)
    {
    }

    void setPathUpdateHandler(PathUpdateHandler handler) override
    {
        m_handler = std::move(handler);
    }
    void start() override;

    // A path change (or the same status reported again, as the platform may).
    void update(PathStatus status);

    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }

private:
    void deliver();

    PathUpdateHandler m_handler;
    std::optional<PathStatus> m_status;
    bool m_started = false;
    int m_startCount = 0;
};

} // namespace lumavert
