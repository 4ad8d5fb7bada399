#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// One person invited to a calendar event.
struct CalendarAttendee
{
    std::optional<QString> name {};
    std::optional<QString> email {};
    bool operator==(const CalendarAttendee&) const = default;
};

// One occurrence of a calendar event; a recurring event gives one per occurrence.
struct CalendarEvent
{
    QString id;
    QString title;
    QDateTime start;
    // Members with initialisers may be left out where an event is written by hand.
    QDateTime end {};
    bool isAllDay = false;
    std::vector<CalendarAttendee> attendees {};
    std::optional<QString> url {};
    std::optional<QString> location {};
    // The event's description.
    std::optional<QString> notes {};
    bool operator==(const CalendarEvent&) const = default;
};

// The user's calendar events, for attendees' names and meeting reminders.
class CalendarSource : public QObject
{
    Q_OBJECT
public:
    enum class Access {
        // No calendar service on this computer.
        unavailable,
        notDetermined,
        granted,
        denied,
    };

    virtual Access access() = 0;
    // Asks for access where the service asks the user; true when granted.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // The occurrences that overlap [from, to) in every enabled calendar, in no set order; empty
    // without access. Main thread.
    virtual QCoro::Task<std::vector<CalendarEvent>> events(QDateTime from, QDateTime to) = 0;

    // The process's backend; until one is installed, a stand-in with no calendar service.
    static std::shared_ptr<CalendarSource> current();
    static void install(std::shared_ptr<CalendarSource> source);

signals:
    // Some calendar's events changed; read them again.
    void changed();
};

} // namespace lumavert
