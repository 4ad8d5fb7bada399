#pragma once

#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lumavert {

// The bus's text-changed and caret-moved events, passed on to the watches of the application
// that sent them. The registry asks applications for them from the first watch on, and the
// request is answered before that watch returns: a write sent after it is told. Lives on a
// thread with an event loop, which runs the watches' calls.
class AtspiTextChanges final : public QObject
{
    Q_OBJECT

public:
    explicit AtspiTextChanges(QDBusConnection bus);
    ~AtspiTextChanges() override;

    // Calls `onChange` for each event of the application behind `service`, until the watch goes.
    Accessibility::TextChangeWatch watch(const QString& service, std::function<void()> onChange);

private slots:
    void changed(const QDBusMessage& message);

private:
    struct Watch
    {
        QString service;
        std::function<void()> onChange;
    };
    void listen();

    QDBusConnection m_bus;
    std::mutex m_mutex;
    bool m_listening = false;
    std::vector<std::weak_ptr<Watch>> m_watches;
};

} // namespace lumavert
