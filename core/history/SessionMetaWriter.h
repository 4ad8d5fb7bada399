#pragma once

#include "core/history/SessionMeta.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lumavert {

// Writes session records off the calling thread, one folder at a time, newest content first:
// what a step changes several times is written once, after the step. A record is flushed to
// the disk (file and folder) only where losing it would matter after a power cut: when it
// first carries a new transcript, when it reaches an end state, and with the session's audio
// once the recording is taken; between those, a write survives a crash of the application but
// not of the machine. Flushes run on the writer's thread: a caller waits for the disk only when
// it asks to.
class SessionMetaWriter
{
public:
    // Flushes one open file (fdatasync for a file, fsync for the folder); tests watch it.
    using Sync = std::function<int(int fd, const QString& path)>;
    // When a record written now reaches the disk.
    enum class Flush {
        beforeReturning,
        // The file is replaced before the call returns, which a killed process keeps; the
        // flush follows on the writer's thread.
        afterwards,
    };

    explicit SessionMetaWriter(Sync sync = {});
    // Writes what is still queued.
    ~SessionMetaWriter();

    SessionMetaWriter(const SessionMetaWriter&) = delete;
    SessionMetaWriter& operator=(const SessionMetaWriter&) = delete;

    static SessionMetaWriter& shared();

    // Queues the record; it replaces whatever is queued for the folder and not yet written.
    void submit(const QString& sessionFolder, const SessionMeta& meta);
    // Writes the record now and supersedes what is queued for the folder.
    bool writeNow(const QString& sessionFolder, const SessionMeta& meta,
        Flush flush = Flush::beforeReturning);
    // Off the calling thread: writes what is queued for the folder, then flushes the session's
    // audio, its record and the folder to the disk.
    void flushSession(const QString& sessionFolder);
    // The newest record handed over for the folder while it is not yet on the disk.
    std::optional<SessionMeta> pending(const QString& sessionFolder) const;
    // Drops what is queued for the folder and waits for a write of it under way, so the folder
    // can be removed without a late write bringing it back.
    void discard(const QString& sessionFolder);
    // Returns once everything handed over so far is on the disk.
    void waitForIdle();

    // Removes what an interrupted write left beside the record: every replaced copy (a write of
    // this process then finds its own gone, which frees the same) and a temporary file last
    // written before this process started, which no write under way holds.
    static void removeLeftovers(const QString& sessionFolder);

private:
    struct Slot;

    std::shared_ptr<Slot> slotFor(const QString& folder);
    void scheduleDirty();
    void writeSlot(const QString& folder, const std::shared_ptr<Slot>& slot);
    enum class Durability { byContent, now, afterwards };
    bool writeLocked(const QString& folder, Slot& slot, Durability durability);
    void syncFiles(const QString& folder, const QStringList& files);

    void enqueue(std::function<void()> work);
    void loop();

    Sync m_sync;
    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Slot>> m_slots;
    bool m_stepFlushPosted = false;

    // A plain thread, not a QThread: the last records are written while the process exits,
    // after Qt's own state is gone.
    std::mutex m_workMutex;
    std::condition_variable m_workChanged;
    std::deque<std::function<void()>> m_work;
    int m_running = 0;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace lumavert
