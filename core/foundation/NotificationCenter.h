#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <mutex>

namespace lumavert {

// Process-wide named notifications. post() calls every observer synchronously on the posting
// thread; an observer that must run on its own thread queues the work itself.
class NotificationCenter
{
public:
    using Callback = std::function<void(const QVariant& object)>;
    using ObserverId = quint64;

    static NotificationCenter& defaultCenter();

    // With a context, the observer goes away when the context is destroyed.
    ObserverId observe(const QString& name, Callback callback, QObject* context = nullptr);
    void remove(ObserverId id);
    void post(const QString& name, const QVariant& object = {});

private:
    struct Observer
    {
        QString name;
        Callback callback;
        QPointer<QObject> context;
        bool hasContext = false;
    };

    std::mutex m_mutex;
    ObserverId m_nextId = 0;
    std::map<ObserverId, Observer> m_observers;
};

} // namespace lumavert
