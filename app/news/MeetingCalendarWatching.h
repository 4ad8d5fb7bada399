#pragma once

#include "app/news/MeetingValues.h"

#include <QDateTime>
#include <QObject>

#include <optional>
#include <vector>

namespace lumavert {

// The calendar watcher that reminds of events about to start.
class MeetingCalendarWatching : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void startWatching() = 0;
    // When the reminder last offered a meeting; none when it never has.
    virtual std::optional<QDateTime> lastOfferAt() const { return std::nullopt; }
    // The events between the two times; none unless the calendar setting is on and access is
    // granted.
    virtual std::vector<CalendarMatch::Event> events(const QDateTime&, const QDateTime&) const
    {
        return {};
    }

signals:
    // On the main thread, once per event, shortly before it starts.
    void reminded(const CalendarMatch::Event& event);
};

} // namespace lumavert
