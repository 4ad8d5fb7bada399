#include "app/meetings/MeetingAskThreads.h"

#include <utility>

namespace lumavert {

SharedMeetingAskThread::SharedMeetingAskThread(
    QUuid meeting, MeetingStore store, MeetingAskThread thread)
    : m_meeting(meeting)
    , m_store(std::move(store))
    , m_thread(std::move(thread))
{
}

void SharedMeetingAskThread::append(MeetingAskThread::Exchange exchange)
{
    m_thread.exchanges.push_back(std::move(exchange));
    save();
    emit changed();
}

void SharedMeetingAskThread::clear()
{
    m_thread.exchanges.clear();
    save();
    emit changed();
}

void SharedMeetingAskThread::save()
{
    m_thread.save(m_meeting, m_store);
}

MeetingAskThreads::MeetingAskThreads(MeetingStore store)
    : m_store(std::move(store))
{
}

std::shared_ptr<SharedMeetingAskThread> MeetingAskThreads::open(const QUuid& meeting)
{
    if (auto shared = m_open.value(meeting).lock())
        return shared;
    m_open.removeIf([](const auto& entry) { return entry.value().expired(); });
    auto shared = std::make_shared<SharedMeetingAskThread>(
        meeting, m_store, MeetingAskThread::load(meeting, m_store));
    m_open.insert(meeting, shared);
    return shared;
}

} // namespace lumavert
