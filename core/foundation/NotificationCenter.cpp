#include "core/foundation/NotificationCenter.h"

#include "base/HandOver.h"

#include <QThread>

#include <vector>

namespace lumavert {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: a store's own thread may still post while the process exits, after the
    // exit handlers would have freed it.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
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
    struct Call
    {
        Callback callback;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, observer] : m_observers) {
            if (observer.name != name || (observer.hasContext && !observer.context))
                continue;
            QObject* context = observer.context.data();
            if (observer.hasContext && context->thread() != QThread::currentThread()) {
                // Queued under the lock: the context's destruction removes the observer under it
                // too, so the context is whole here, and an event queued to it dies with it.
                postTo(context, [callback = observer.callback, object] { callback(object); });
                continue;
            }
            calls.push_back({ observer.callback, observer.context, observer.hasContext });
        }
    }
    // Outside the lock: an observer may observe, remove or post in turn, and an earlier one may
    // destroy a later one's context.
    for (auto& call : calls) {
        if (call.hasContext && !call.context)
            continue;
        call.callback(object);
    }
}

} // namespace lumavert
