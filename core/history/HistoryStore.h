#pragma once

#include "core/foundation/FileLayout.h"
#include "core/foundation/SerialQueue.h"
#include "core/history/DictationRecord.h"
#include "core/history/SessionMeta.h"
#include "core/history/SqliteDatabase.h"

#include <QString>

#include <tl/expected.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace lumavert {

// The history index "history.sqlite": one row per session folder. The folders are the truth;
// the index can always be rebuilt from them (reindex).
//
// Every operation is synchronous: it runs on the store's own serial queue, which owns the one
// connection, and returns when the database work is done. Any thread may call.
class HistoryStore final : public std::enable_shared_from_this<HistoryStore>
{
public:
    struct Stats
    {
        qint64 totalWords = 0;
        qint64 totalDictations = 0;
        qint64 averageWPM = 0;
        bool operator==(const Stats&) const = default;
    };

    struct OpenError
    {
        QString message;
        std::optional<SqliteError> sqlite;
        QString text() const { return sqlite ? sqlite->text() : message; }
    };

    static inline const QString historyChangedName
        = QStringLiteral("ai.lumavert.mac.history-changed");
    static inline const QString fileName = QStringLiteral("history.sqlite");

    // Opens, checks (quick_check) and migrates the file; a damaged file is set aside and a fresh
    // one made. Damage met by any later statement is handled the same way, and the fresh file is
    // refilled from the session folders.
    // A file with every migration in place opens without waiting for the check: it runs after
    // the open on a thread and connection of its own (`beforeCheck` first, there), and damage it
    // finds is set aside and refilled the same way.
    // Folders of rows are only ever removed inside `recordingsFolder`.
    static tl::expected<std::shared_ptr<HistoryStore>, OpenError> open(const QString& path,
        const QString& recordingsFolder = FileLayout::recordingsFolder(),
        std::function<void()> beforeCheck = {});
    // The store on the data root's "history.sqlite".
    static tl::expected<std::shared_ptr<HistoryStore>, OpenError> makeDefault();

    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Returns once the check after the open has run, and set aside what it found.
    void waitForCheck()
    {
        if (m_check)
            m_check->waitForDone();
    }

    const QString& path() const { return m_path; }
    const QString& recordingsFolder() const { return m_recordingsFolder; }

    // Writes the session's row (insert or replace by id); notifies on success. A row that could
    // not be written because another connection held the lock is tried again in the background
    // until it lands (then notified on the main thread) or the store closes; one given up on is
    // logged by id.
    void upsert(const SessionMeta& meta, const QString& folder);
    // The same on the store's queue, without waiting for it: any read asked later sees the row.
    void upsertInBackground(const SessionMeta& meta, const QString& folder);
    // Removes the row, and with `removeFolder` the session folder too; notifies unless the
    // database failed, also when no row had that id. (`delete` is a C++ keyword.) False when
    // the database failed: the row is still there and its folder was left alone. A row deleted
    // with its folder is never written again by this store, whatever its session reports next.
    bool deleteRecord(const QString& id, bool removeFolder);
    // Empties the table; with `removeFolders` also deletes every session folder but `keep`.
    void deleteAll(bool removeFolders, const std::optional<QString>& keep = std::nullopt);
    // Upserts every readable session folder and prunes rows whose folder is gone. Symbolic links
    // (a linked folder, a linked "meta.json") are never read.
    void reindex(const QString& recordingsFolder);

    // The rows the History page shows, newest first; empty on error.
    std::vector<DictationRecord> visibleRecords(const std::optional<QString>& search, int limit);
    // The same rows, or nothing when the database failed, so that a page can tell an empty
    // history from one it could not read.
    std::optional<std::vector<DictationRecord>> findVisibleRecords(
        const std::optional<QString>& search, int limit);
    // Rows the retry queue may run again, oldest first; empty on error.
    std::vector<DictationRecord> retryCandidates();
    // Rows whose processing never finished, newest first; empty on error.
    std::vector<DictationRecord> unfinished();
    // All zero on error.
    Stats stats(bool excludeAgentEntries);

    // True when `folder` is a real directory (not a link) directly inside `recordingsFolder`:
    // the only kind of stored folder that may be removed or read for uploads.
    static bool isSessionFolder(const QString& folder, const QString& recordingsFolder);
    bool isSessionFolder(const QString& folder) const
    {
        return isSessionFolder(folder, m_recordingsFolder);
    }

    // Sets a damaged file aside as "<name>.corrupt-<epochSeconds>.sqlite" in the same folder,
    // with its "-wal" and "-shm" files. Returns the new path, or nothing when the move failed.
    static QString quarantine(const QString& path, qint64 epochSeconds);

    // The stored form of `startedAt`: UTC "yyyy-MM-dd HH:mm:ss.SSS".
    static QString storedDate(const QDateTime& date);
    // A UTC instant, never read through local wall time; invalid when the text has another form.
    static QDateTime parseStoredDate(const QString& text);

private:
    struct Passkey
    {
    };

public:
    HistoryStore(Passkey, SqliteDatabase db, QString path, QString recordingsFolder);

private:
    SqliteResult<std::vector<DictationRecord>> query(
        const QString& sql, const std::function<void(SqliteStatement&)>& bind);
    std::vector<std::pair<QString, QString>> allFolders();
    void removeFolder(const QString& folder) const;
    // On the queue: notes a damaged file, so that the caller sets it aside.
    template<typename T> SqliteResult<T> noted(SqliteResult<T> result);
    SqliteResult<void> writeRow(const DictationRecord& record);
    // On the queue: the row, after the rows still waiting for the lock (counted in `landed`).
    SqliteResult<void> storeRow(const DictationRecord& record, int& landed);
    // Tells of the rows that landed and of this one; false, logged, when this one failed.
    bool announceStored(const SqliteResult<void>& saved, int landed);
    SqliteResult<void> writeRowOnce(const DictationRecord& record);
    // On the queue: rebuilds the search index from the rows; false when that failed too.
    bool rebuildSearch(const SqliteError& found);
    // On the queue: rows kept after a busy time-out, written again; returns how many landed.
    int writePending();
    // On the queue: another try, after a pause, of the rows kept after a busy time-out.
    void scheduleRetry(int attempt);
    void retryPending(int attempt);
    // On the queue: logs each row still waiting by id, and forgets it.
    void logUnstored();
    // Announces rows the background retry wrote; on the thread that calls it.
    void announceRetried();
    // Off the queue: sets a damaged file aside, opens a fresh one and refills it.
    void recoverIfDamaged();
    // The page check of a file opened without it, on m_check.
    void checkAfterStart(std::function<void()> beforeCheck);

    SqliteDatabase m_db; // only touched on m_queue; declared first so it closes last
    QString m_path;
    QString m_recordingsFolder;
    // The rest, but for the atomics, is only touched on m_queue.
    quint64 m_fileID = 0; // inode of the file this connection opened
    bool m_damaged = false;
    std::atomic<bool> m_recovering = false;
    std::map<QString, DictationRecord> m_pending;
    // Rows deleted with their folder in this run: never written again.
    std::set<QString> m_deleted;
    bool m_retryQueued = false; // on the queue
    std::atomic<bool> m_closing = false;
    // Rows the retry wrote and nobody announced yet; shared with announcements queued to the
    // main thread, which may outlive the store.
    std::shared_ptr<std::atomic<int>> m_retried = std::make_shared<std::atomic<int>>(0);
    std::array<std::optional<Stats>, 2> m_stats; // by excludeAgentEntries
    qint64 m_statsDataVersion = -1;
    SerialQueue m_queue;
    // A thread made only for a check after the open.
    std::unique_ptr<SerialQueue> m_check;
};

} // namespace lumavert
