#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert::test {

// The desktop's status-notifier watcher, as a panel runs it: items register with it. It answers
// on a thread of its own, since Qt asks it with blocking calls.
class StatusWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit StatusWatcher(bool withHost = true)
        : m_host(withHost)
    {
    }
    bool isHostRegistered() const { return m_host; }
    // A panel's host telling the watcher it shows items.
    void registerHost()
    {
        m_host = true;
        emit StatusNotifierHostRegistered();
    }
    int protocolVersion() const { return 0; }
    QStringList items() const;

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString&) { }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable std::mutex m_mutex;
    QStringList m_items;
    std::atomic<bool> m_host;
};

// The watcher on the session bus while this lives, and what a panel reads of a registered item.
class StatusWatcherService
{
public:
    // Without `withHost` the watcher runs with no panel registered yet.
    explicit StatusWatcherService(bool withHost = true);
    ~StatusWatcherService();
    StatusWatcherService(const StatusWatcherService&) = delete;
    StatusWatcherService& operator=(const StatusWatcherService&) = delete;

    bool isRunning() const { return m_running; }
    // The panel's host registers now, as when it starts after its watcher.
    void registerHost();
    QStringList items() const { return m_watcher ? m_watcher->items() : QStringList(); }
    // The labels of the item's menu as a panel shows them on opening it; separators are "-".
    std::optional<QStringList> menuLabels(const QString& service);
    // Clicks the menu's item of that label, as a panel does; false when there is none.
    bool click(const QString& service, const QString& label);
    // The item's menu opened as a panel opens it, AboutToShow and GetLayout back to back, each
    // submenu too: the milliseconds until the first layout came back, and one line per item
    // with every property the panel draws from (icon pixels as their byte count).
    struct OpenedMenu
    {
        double ms = 0;
        QStringList lines;
    };
    std::optional<OpenedMenu> openMenu(const QString& service);
    // One of the item's own properties ("IconName").
    QVariant itemProperty(const QString& service, const QString& name);

private:
    // The top level of the item's menu, opened as a panel opens it: each item's id and label.
    std::optional<std::vector<std::pair<int, QString>>> menuItems(const QString& service);

    QThread m_thread;
    StatusWatcher* m_watcher = nullptr;
    bool m_running = false;
};

} // namespace lumavert::test
