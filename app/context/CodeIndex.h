#pragma once

#include "base/ContextHints.h"
#include "core/foundation/SerialQueue.h"
#include "platform/Clock.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

// The file names of the code project that holds the document being edited, as hint terms. The
// project is the nearest folder above the document with a ".git" item; its files are listed by
// a bounded background scan and reused for ten minutes, so a dictation never waits for the disk.
// Personal folders, the home folder itself, "/", the kernel's folders and removable media are
// never looked in, and no symbolic link is followed.
class CodeIndex
{
public:
    struct Dependencies
    {
        // Empty: the user's home folder.
        QString home;
        // Folders where no project is looked for; empty: the usual personal folders of `home`
        // and the desktop's own names for them.
        QStringList personalFolders;
        Clock* clock = nullptr;
        // Called on the scanning thread for each listed file (tests move a fake clock here).
        std::function<void(const QString& path)> listed;
    };

    static constexpr int termLimit = 30;
    static constexpr int fileLimit = 20000;
    static constexpr qint64 scanBudgetMs = 1500;
    static constexpr qint64 freshForMs = 600'000;
    static constexpr int folderLimit = 12;

    CodeIndex();
    explicit CodeIndex(Dependencies dependencies);
    ~CodeIndex();

    static CodeIndex& shared();

    // At once, from what the cache holds; may queue a scan of the project. Main thread.
    QStringList hints(const std::optional<QString>& document);
    std::optional<QString> projectRoot(const QString& document) const;
    // One bounded scan of a project, on the calling thread.
    std::vector<ContextHints::CodeFile> scan(const QString& root) const;

    // Waits until every queued scan has finished.
    void waitForScans();
    int scansStarted() const;

private:
    struct Entry
    {
        qint64 builtMs = 0;
        std::vector<ContextHints::CodeFile> files;
    };
    void build(const QString& root);
    bool isRefused(const QString& path) const;

    Dependencies m_dependencies;
    Clock& m_clock;
    QString m_home;
    QStringList m_personal;
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_cache;
    QSet<QString> m_building;
    int m_scansStarted = 0;
    SerialQueue m_queue { QStringLiteral("ai.lumavert.code-index") };
};

} // namespace lumavert
