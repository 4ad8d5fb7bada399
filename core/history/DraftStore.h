#pragma once

#include "core/history/Draft.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace lumavert {

// What the drafts model needs of a store, so that tests can count its writes.
class DraftStoring
{
public:
    virtual ~DraftStoring() = default;
    virtual std::vector<Draft> loadAll() const = 0;
    virtual bool save(const Draft& draft) const = 0;
    virtual void remove(const QUuid& id) const = 0;
};

// The drafts folder, one JSON file per draft. No cache: every call goes to the disk.
class DraftStore final : public DraftStoring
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

    // Newest `updated` first. A file that does not read is skipped and logged; two files of one
    // identifier give one draft, the newer.
    std::vector<Draft> loadAll() const override;
    // A blank draft is deleted instead: blank drafts are never kept. False when the draft could
    // not be written (logged); the file it had stays as it was.
    bool save(const Draft& draft) const override;
    void remove(const QUuid& id) const override;

private:
    QString m_directory;
};

} // namespace lumavert
