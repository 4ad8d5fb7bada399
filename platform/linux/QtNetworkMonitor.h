#pragma once

#include "platform/NetworkMonitor.h"

namespace lumavert {

// The network path from QNetworkInformation's reachability. Only "online" counts as a usable
// path, so joining a network that is not yet online and then going online is one return of the
// network. When no backend can tell reachability, the path is reported usable once, so work
// waiting for the network still runs. Lives on, and reports on, the main thread.
class QtNetworkMonitor final : public NetworkMonitor
{
    Q_OBJECT
public:
    explicit QtNetworkMonitor(QObject* parent = nullptr);

    void start() override;

    // Whether a backend that tells reachability was loaded by start().
    bool hasBackend() const { return m_hasBackend; }

private:
    void report(PathStatus status);

    bool m_started = false;
    bool m_hasBackend = false;
};

} // namespace lumavert
