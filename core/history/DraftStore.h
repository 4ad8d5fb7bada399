#pragma once

#include "core/history/Draft.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace lumavert {

// The drafts folder, one JSON file per draft. No cache: every call goes to the disk.
class DraftStore
{
public:
    // Posted with no object after every save and every delete of an existing file.
    static inline const QString draftsChanged = QStringLiteral("ai.lumavert.draftsChanged");

    // The data root's "Drafts" folder.
    DraftStore();
    explicit DraftStore(const QString& directory)
        : m_directory(directory)
    {
    }

    const QString& directory() const { return m_directory; }

    // Newest `updated` first. A file that does not read is skipped and logged.
    std::vector<Draft> loadAll() const;
    // A blank draft is deleted instead: blank drafts are never kept.
    void save(const Draft& draft) const;
    void remove(const QUuid& id) const;

private:
    QString m_directory;
};

} // namespace lumavert
