#pragma once

#include "app/meetings/MyNotesDocument.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <memory>

namespace lumavert {

class Clock;
class MeetingStore;

// The one document of each meeting's notes that is open anywhere, so that the notepad and the
// meeting's page edit the same text and never write over each other.
class MyNotesDocuments final : public QObject
{
    Q_OBJECT
public:
    MyNotesDocuments(std::shared_ptr<MeetingStore> store, Clock* clock, QObject* parent = nullptr);

    // The open document of the meeting, or a new one read from the store.
    std::shared_ptr<MyNotesDocument> open(const QUuid& meeting);
    // Every pending save written now (the application quits); false when some notes are still
    // not on the disk.
    bool flushAll();
    // The meeting was deleted: its open document writes nothing more.
    void discard(const QUuid& meeting);

private:
    std::shared_ptr<MeetingStore> m_store;
    Clock* m_clock = nullptr;
    QHash<QUuid, std::weak_ptr<MyNotesDocument>> m_open;
    // Notes the disk refused stay open, and so retried, when no editor shows them any more.
    QHash<QUuid, std::shared_ptr<MyNotesDocument>> m_unsaved;
};

} // namespace lumavert
