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
    // Closed documents are not kept: the list stays as short as what is open.
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it.value().expired())
            it = m_open.erase(it);
        else
            ++it;
    }
    return document;
}

void MyNotesDocuments::flushAll()
{
    for (const auto& weak : std::as_const(m_open)) {
        if (auto document = weak.lock())
            document->flush();
    }
}

void MyNotesDocuments::discard(const QUuid& meeting)
{
    if (auto document = m_open.value(meeting).lock())
        document->discard();
}

} // namespace lumavert
