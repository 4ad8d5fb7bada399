#pragma once

#include <QObject>

namespace lumavert {

// Whether a usable network path exists. Updates arrive on the main thread: the first one soon
// after start(), then one whenever the status changes.
class NetworkMonitor : public QObject
{
    Q_OBJECT
public:
    enum class PathStatus { satisfied, unsatisfied, requiresConnection };
    Q_ENUM(PathStatus)

    using QObject::QObject;
    ~NetworkMonitor() override = default;

    // Starts delivering pathUpdated; called once, after its receivers are connected.
    virtual void start() = 0;

signals:
    void pathUpdated(lumavert::NetworkMonitor::PathStatus status);
};

} // namespace lumavert
