#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// Where the time of one dictation goes: stages drop named marks (monotonic nanoseconds taken by
// the caller), and the summary gives each mark in milliseconds from the talk key's release.
class FlowTrace
{
public:
    struct Mark
    {
        QString name;
        double seconds = 0;
        bool operator==(const Mark&) const = default;
    };

    static FlowTrace& shared();
    // Nanoseconds on the monotonic clock that marks are taken from.
    static quint64 uptimeNanoseconds();

    void notePendingKeyDown(quint64 time);
    // Starts a new trace; a key-down under two seconds before belongs to it.
    void begin(const QUuid& session, quint64 time);
    // Adds to whatever session is current; nothing before the first session.
    void mark(const QString& name, quint64 time);
    // Adds only for the current session.
    void markSession(const QString& name, const std::optional<QUuid>& session, quint64 time);

    QList<Mark> relativeMarks() const;
    QString summaryText() const;
    // With no session, or the current one: keeps the summary as the last and logs it.
    void summarize(const std::optional<QUuid>& session = std::nullopt);

    std::optional<QUuid> session() const;
    std::optional<quint64> keyDown() const;
    QString lastSummaryText() const;

private:
    struct Entry
    {
        QString name;
        quint64 at = 0;
    };

    mutable std::mutex m_lock;
    std::optional<QUuid> m_session;
    std::vector<Entry> m_marks;
    QString m_lastSummaryText;
    std::optional<quint64> m_pendingKeyDown;
    std::optional<quint64> m_keyDown;
};

} // namespace lumavert
