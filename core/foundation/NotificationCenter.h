#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <mutex>

namespace lumavert {

// Process-wide named notifications. post() calls every observer without a context synchronously
// on the posting thread. An observer with a context runs on the context's thread: at once when
// posted there, else queued to it, so that it never runs once the context has begun to go.
class NotificationCenter
{
public:
    using Callback = std::function<void(const QVariant& object)>;
    using ObserverId = quint64;

    static NotificationCenter& defaultCenter();

    // With a context, the observer goes away when the context is destroyed, and is never called
    // after that, whichever thread posts.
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
