#pragma once

#include "platform/CalendarSource.h"

namespace lumavert {

// Access as the test sets it; a request grants or refuses as told. Events are answered from
// the list the test sets, those overlapping the range asked for.
class FakeCalendarSource final : public CalendarSource
{
public:
    Access current = Access::notDetermined;
    bool grantOnRequest = true;
    int requests = 0;
    std::vector<CalendarEvent> stored;
    // The ranges asked for.
    std::vector<std::pair<QDateTime, QDateTime>> reads;

    Access access() override { return current; }
    QCoro::Task<bool> requestAccess() override
    {
        ++requests;
        current = grantOnRequest ? Access::granted : Access::denied;
        co_return grantOnRequest;
    }
    std::vector<CalendarEvent> events(const QDateTime& from, const QDateTime& to) override
    {
        reads.emplace_back(from, to);
        std::vector<CalendarEvent> found;
        if (current != Access::granted)
            return found;
        for (const auto& event : stored) {
            if (event.start < to && event.end > from)
                found.push_back(event);
        }
        return found;
    }
    // Stores the events and tells, as a calendar service does when one changes.
    void setEvents(std::vector<CalendarEvent> events)
    {
        stored = std::move(events);
        emit changed();
    }
};

} // namespace lumavert
