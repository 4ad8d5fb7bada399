#pragma once

#include "platform/Accessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>

#include <mutex>
#include <optional>

namespace lumavert {

// The bus's focus and window-activation events (the registry asks applications to send them only
// while someone listens): passed on for one watched process, and the element that last gained
// the focus kept for readers on any thread. Lives on a thread with an event loop.
class AtspiFocusEvents final : public QObject
{
    Q_OBJECT

public:
    explicit AtspiFocusEvents(QDBusConnection bus);
    ~AtspiFocusEvents() override;

    // The process whose events watchedChanged tells; 0 for none.
    void watch(qint32 pid);
    // The element the last focus event named, until it tells that it lost the focus; with the
    // count of the events seen so far.
    std::optional<Accessibility::Element> lastFocused(quint64* seen = nullptr) const;
    // A focused element found another way, kept as if told unless an event came after the
    // `seen` count it was searched from.
    void remember(const Accessibility::Element& element, quint64 seen);

signals:
    void watchedChanged();

private slots:
    void stateChanged(const QDBusMessage& message);
    void activated(const QDBusMessage& message);

private:
    void deliver(const QString& sender);
    // A sender's process; unique names are never reused, so the answer is kept.
    std::optional<qint32> processOf(const QString& sender);

    QDBusConnection m_bus;
    qint32 m_pid = 0;
    QHash<QString, qint32> m_processes;
    mutable std::mutex m_mutex;
    std::optional<Accessibility::Element> m_lastFocused;
    quint64 m_seen = 0;
};

} // namespace lumavert
