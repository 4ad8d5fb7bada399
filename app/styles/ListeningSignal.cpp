#include "app/styles/ListeningSignal.h"

namespace lumavert {

ListeningSignal& ListeningSignal::shared()
{
    // Never destroyed: QML engines that hold it as a singleton may outlive static destruction.
    static auto* const signal = new ListeningSignal;
    return *signal;
}

void ListeningSignal::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    emit liveChanged();
}

} // namespace lumavert
