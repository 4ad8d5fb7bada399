#pragma once

#include "platform/NetworkMonitor.h"

#include <optional>

namespace lumavert {

// A network path that tests switch by hand. Updates are delivered at once, on the caller's
// thread; before start() they are only remembered, and start() reports the last one.
class FakeNetworkMonitor final : public NetworkMonitor
{
    Q_OBJECT
public:
    explicit FakeNetworkMonitor(std::optional<PathStatus> initial = PathStatus::satisfied)
        : m_status(initial)
    {
    }

    void start() override;

    // A path change (or the same status reported again, as the platform may).
    void update(PathStatus status);

    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }

private:
    void deliver();

    std::optional<PathStatus> m_status;
    bool m_started = false;
    int m_startCount = 0;
};

} // namespace lumavert
