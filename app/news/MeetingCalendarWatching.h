#pragma once

#include "app/news/MeetingValues.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert {

// The calendar watcher that reminds of events about to start.
class MeetingCalendarWatching
{
public:
    virtual ~MeetingCalendarWatching() = default;

    // Called on the main thread, once per event, shortly before it starts.
    std::function<void(const CalendarMatch::Event&)> onRemind;
    virtual void startWatching() = 0;
    // When the reminder last offered a meeting; none when it never has.
    virtual std::optional<QDateTime> lastOfferAt() const { return std::nullopt; }
    // The events between the two times; none unless the calendar setting is on and access is
    // granted.
    virtual std::vector<CalendarMatch::Event> events(const QDateTime&, const QDateTime&) const
    {
        return {};
    }
};

} // namespace lumavert
