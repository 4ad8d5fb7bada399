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
// that sent them. The registry asks applications for them only while a watch lives: a terminal
// printing a long log sends nothing between two writes. The request is answered before a watch
// returns, so a write sent after it is told. Lives on a thread with an event loop, which runs
// the watches' calls.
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
    // Shared with the watches, which may outlive this.
    struct State
    {
        std::mutex mutex;
        int live = 0;
        std::vector<std::weak_ptr<Watch>> watches;
    };
    static void request(QDBusConnection& bus, bool listen);

    QDBusConnection m_bus;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace lumavert
