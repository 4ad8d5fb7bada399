#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingLibrary.h"
#include "core/meetings/MeetingStore.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// What one reading of the library changed: the records read anew, each as
// `MeetingLibrary::listing` makes it, and those that went.
struct MeetingLibraryChange
{
    std::vector<Meeting> listed;
    std::vector<QUuid> removed;
    bool isEmpty() const { return listed.empty() && removed.empty(); }
};

// Where the library list reads and searches its records.
class MeetingLibrarySource
{
public:
    virtual ~MeetingLibrarySource() = default;
    // Every record as it was read last, newest first, without reading the records.
    virtual std::vector<Meeting> listings() = 0;
    // Reads again every record whose files changed since, and lets go of those that went,
    // handing the changes to `batch` a few records at a time; stops when `batch` says false.
    virtual void refresh(const std::function<bool(MeetingLibraryChange)>& batch) = 0;
    // One record read again (it changed, its notes changed, or it went).
    virtual MeetingLibraryChange refresh(const QUuid& id) = 0;
    // What `MeetingLibrary::search` finds among the records `ids`, in that order, with each
    // one's own notes; none once `superseded` says a newer search waits.
    virtual std::optional<std::vector<MeetingLibrary::Match>> search(const QString& query,
        const std::vector<QUuid>& ids, const std::function<bool()>& superseded)
        = 0;
};

// The library list's cache of a meeting store, in one SQLite file: what the list shows of each
// record, the texts before the transcript, the transcript itself packed, and an FTS5 index of
// the transcript's folded text by every run of one to three characters. The list opens from it
// without reading a record, and a search reads the transcripts of the records that can match
// only. It is derived from the records alone: a file that is missing, damaged or of another
// version is made again from them, and a change is found by each record's file stamps. The
// texts before the transcript stay in memory (a few KB a record). One thread at a time.
class MeetingLibraryIndex final : public MeetingLibrarySource
{
public:
    // In a hidden folder of the store's root, which the store's listing skips.
    static QString defaultPath(const MeetingStore& store);

    MeetingLibraryIndex(MeetingStore store, QString path);
    ~MeetingLibraryIndex() override;
    MeetingLibraryIndex(const MeetingLibraryIndex&) = delete;
    MeetingLibraryIndex& operator=(const MeetingLibraryIndex&) = delete;

    std::vector<Meeting> listings() override;
    void refresh(const std::function<bool(MeetingLibraryChange)>& batch) override;
    MeetingLibraryChange refresh(const QUuid& id) override;
    std::optional<std::vector<MeetingLibrary::Match>> search(const QString& query,
        const std::vector<QUuid>& ids, const std::function<bool()>& superseded) override;

private:
    class State;
    std::unique_ptr<State> m;
};

} // namespace lumavert
