#include "core/history/SessionFolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace lumavert {

struct SessionFolderLock::Entry
{
    std::recursive_mutex mutex;
    int users = 0; // holders and waiters, counted under the table's mutex
};

struct SessionFolderLock::Table
{
    std::mutex mutex;
    QHash<QString, std::shared_ptr<Entry>> entries;
};

namespace {

// One key for every spelling of the same folder ("a/b/", "a/./b").
QString keyFor(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

SessionFolderLock::Table& SessionFolderLock::table()
{
    static Table instance;
    return instance;
}

SessionFolderLock::SessionFolderLock(const QString& sessionFolder)
    : m_key(keyFor(sessionFolder))
{
    {
        Table& t = table();
        std::lock_guard guard(t.mutex);
        auto& entry = t.entries[m_key];
        if (!entry)
            entry = std::make_shared<Entry>();
        ++entry->users;
        m_entry = entry;
    }
    m_entry->mutex.lock();
}

SessionFolderLock::~SessionFolderLock()
{
    m_entry->mutex.unlock();
    Table& t = table();
    std::lock_guard guard(t.mutex);
    if (--m_entry->users == 0)
        t.entries.remove(m_key);
}

int SessionFolderLock::activeFolders()
{
    Table& t = table();
    std::lock_guard guard(t.mutex);
    return int(t.entries.size());
}

} // namespace lumavert
