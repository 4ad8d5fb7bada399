#pragma once

#include "core/meetings/MeetingLibrary.h"
#include "core/meetings/MeetingLibraryIndex.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

namespace lumavert {

// The meetings library read and searched on a thread of its own, so that the window never waits
// for the disk. Jobs run one at a time in the order given: a record read again always lands
// after an earlier reading of it. Only the newest search answers: one that a newer search (or
// `cancelSearch`) overtook is dropped, before it starts, while it runs, or once it is done.
class MeetingLibraryLoader final : public QObject
{
    Q_OBJECT
public:
    // From now on `source` is used on the loader's thread only.
    explicit MeetingLibraryLoader(
        std::unique_ptr<MeetingLibrarySource> source, QObject* parent = nullptr);
    // Waits for the job under way; a long reading stops at its next batch.
    ~MeetingLibraryLoader() override;

    // Every record as read last (`changed` with `whole`), then those that changed since.
    void load();
    // Every record whose files changed since they were read.
    void reload();
    // One record, which changed or went.
    void refresh(const QUuid& id);
    // Answered by `searched` unless another search or `cancelSearch` comes first.
    void search(const QString& query, std::vector<QUuid> ids);
    void cancelSearch();
    // A job waits or runs.
    bool working() const { return m_pending > 0; }

signals:
    // `whole`: every record there is, as the list should show it.
    void changed(const lumavert::MeetingLibraryChange& change, bool whole);
    void searched(
        const QString& query, const std::vector<lumavert::MeetingLibrary::Match>& matches);
    void workingChanged();

private:
    struct Shared;

    // Runs `job` on the worker thread, counted as work until it calls done(). A std::function,
    // not the lambda itself: the lock by which Qt hands a queued call over is invisible to the
    // thread sanitizer, whose suppression for it matches such a call by its function's type.
    void post(std::function<void()> job);
    void done();
    // Every listing when listingsFirst, then each meeting whose files changed.
    void scan(bool listingsFirst);
    // From the worker: emits changed on this object's thread.
    void send(MeetingLibraryChange change, bool whole);

    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    QObject* m_context = nullptr;
    quint64 m_search = 0;
    int m_pending = 0;
};

} // namespace lumavert
