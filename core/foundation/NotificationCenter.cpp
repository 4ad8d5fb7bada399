#include "core/foundation/NotificationCenter.h"

#include <vector>

namespace lumavert {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::observe(
    const QString& name, Callback callback, QObject* context)
{
    ObserverId id;
    {
        std::lock_guard lock(m_mutex);
        id = ++m_nextId;
        m_observers.emplace(
            id, Observer { name, std::move(callback), context, context != nullptr });
    }
    if (context)
        QObject::connect(context, &QObject::destroyed, [this, id] { remove(id); });
    return id;
}

void NotificationCenter::remove(ObserverId id)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(id);
}

void NotificationCenter::post(const QString& name, const QVariant& object)
{
    std::vector<Callback> callbacks;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, observer] : m_observers) {
            if (observer.name != name || (observer.hasContext && !observer.context))
                continue;
            callbacks.push_back(observer.callback);
        }
    }
    // Outside the lock: an observer may observe, remove or post in turn.
    for (auto& callback : callbacks)
        callback(object);
}

} // namespace lumavert
