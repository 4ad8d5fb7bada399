#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <type_traits>

namespace lumavert {

// One process-wide lock per session folder. Every read-modify-write of a session record
// (recovery, retry, retention, receipts) holds it from reading the record to writing it back,
// so no writer undoes another's transcript or status. Re-entrant on one thread; never hold it
// across a network request.
class SessionFolderLock
{
public:
    explicit SessionFolderLock(const QString& sessionFolder);
    ~SessionFolderLock();
    SessionFolderLock(const SessionFolderLock&) = delete;
    SessionFolderLock& operator=(const SessionFolderLock&) = delete;

    // Runs `work` while holding the folder's lock.
    template<typename F>
    static auto withLock(const QString& sessionFolder, F&& work) -> std::invoke_result_t<F>
    {
        SessionFolderLock lock(sessionFolder);
        return std::forward<F>(work)();
    }

    // Folders with a holder or a waiter right now (the table forgets idle folders).
    static int activeFolders();

private:
    struct Entry;
    struct Table;
    static Table& table();

    QString m_key;
    std::shared_ptr<Entry> m_entry;
};

} // namespace lumavert
