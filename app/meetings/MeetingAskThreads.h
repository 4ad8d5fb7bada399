#pragma once

#include "core/meetings/MeetingAskThread.h"
#include "core/meetings/MeetingStore.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <memory>

namespace lumavert {

// One meeting's thread; every change is written to the folder before `changed` is told.
class SharedMeetingAskThread final : public QObject
{
    Q_OBJECT
public:
    SharedMeetingAskThread(QUuid meeting, MeetingStore store, MeetingAskThread thread);

    const QUuid& meetingID() const { return m_meeting; }
    const MeetingAskThread& thread() const { return m_thread; }
    void append(MeetingAskThread::Exchange exchange);
    // Empties the thread, which removes its file.
    void clear();

signals:
    void changed();

private:
    void save();

    QUuid m_meeting;
    MeetingStore m_store;
    MeetingAskThread m_thread;
};

// The question-and-answer threads of the meetings being asked about, one per meeting: the
// meetings page and the notepad asking about the same meeting share it, so neither writes over
// the other's answers. A thread is read from the meeting's folder when its first user opens it
// and is dropped when its last user lets it go. Main thread only.
class MeetingAskThreads final
{
public:
    explicit MeetingAskThreads(MeetingStore store);

    const MeetingStore& store() const { return m_store; }
    std::shared_ptr<SharedMeetingAskThread> open(const QUuid& meeting);

private:
    MeetingStore m_store;
    QHash<QUuid, std::weak_ptr<SharedMeetingAskThread>> m_open;
};

} // namespace lumavert
