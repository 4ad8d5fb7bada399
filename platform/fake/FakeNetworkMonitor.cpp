#include "platform/fake/FakeNetworkMonitor.h"

namespace lumavert {

void FakeNetworkMonitor::start()
{
    ++m_startCount;
    m_started = true;
    deliver();
}

void FakeNetworkMonitor::update(PathStatus status)
{
    m_status = status;
    if (m_started)
        deliver();
}

void FakeNetworkMonitor::deliver()
{
    if (m_status)
        emit pathUpdated(*m_status);
}

} // namespace lumavert
