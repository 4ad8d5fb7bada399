#include "app/meetings/MyNotesDocuments.h"

namespace lumavert {

MyNotesDocuments::MyNotesDocuments(
    std::shared_ptr<MeetingStore> store, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_clock(clock)
{
}

std::shared_ptr<MyNotesDocument> MyNotesDocuments::open(const QUuid& meeting)
{
    if (auto open = m_open.value(meeting).lock())
        return open;
    auto document = std::make_shared<MyNotesDocument>(meeting, m_store, m_clock);
    m_open.insert(meeting, document);
    const std::weak_ptr<MyNotesDocument> weak = document;
    connect(document.get(), &MyNotesDocument::unsavedChanged, this, [this, meeting, weak] {
        const auto kept = weak.lock();
        if (kept && kept->unsaved())
            m_unsaved.insert(meeting, kept);
        else
            m_unsaved.remove(meeting);
    });
    // Closed documents are not kept: the list stays as short as what is open.
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it.value().expired())
            it = m_open.erase(it);
        else
            ++it;
    }
    return document;
}

bool MyNotesDocuments::flushAll()
{
    bool saved = true;
    for (const auto& weak : std::as_const(m_open)) {
        if (auto document = weak.lock())
            saved = document->flush() && saved;
    }
    return saved;
}

void MyNotesDocuments::discard(const QUuid& meeting)
{
    if (auto document = m_open.value(meeting).lock())
        document->discard();
    m_unsaved.remove(meeting);
}

} // namespace lumavert
