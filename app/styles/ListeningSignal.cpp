#include "app/styles/ListeningSignal.h"

#include <QQmlEngine>

namespace lumavert {

ListeningSignal& ListeningSignal::shared()
{
    // Never destroyed: QML engines that hold it as a singleton may outlive static destruction.
    static auto* const signal = new ListeningSignal;
    return *signal;
}

ListeningSignal* ListeningSignal::create(QQmlEngine*, QJSEngine*)
{
    ListeningSignal* signal = &shared();
    QQmlEngine::setObjectOwnership(signal, QQmlEngine::CppOwnership);
    return signal;
}

void ListeningSignal::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    emit liveChanged();
}

} // namespace lumavert
