#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace lumavert {

// The user's calendar events, for attendees' names and meeting reminders.
class CalendarSource
{
public:
    enum class Access {
        // No calendar service on this computer.
        unavailable,
        notDetermined,
        granted,
        denied,
    };

    virtual ~CalendarSource() = default;

    virtual Access access() = 0;
    // Asks for access where the service asks the user; true when granted.
    virtual QCoro::Task<bool> requestAccess() = 0;

    // The process's backend; until one is installed, a stand-in with no calendar service.
    static std::shared_ptr<CalendarSource> current();
    static void install(std::shared_ptr<CalendarSource> source);
};

} // namespace lumavert
