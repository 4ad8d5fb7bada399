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
    // What the invitation says of the attendee's answer; "pending" when it says nothing.
    enum class Participation { pending, accepted, declined, tentative, delegated, unknown };
    // Who the attendee is; a person unless the invitation says otherwise.
    enum class Kind { person, group, room, resource, unknown };

    std::optional<QString> name {};
    std::optional<QString> email {};
    Participation participation = Participation::pending;
    Kind kind = Kind::person;
    // The attendee is the user of this computer (one of the calendar's or the mail accounts'
    // own addresses).
    bool isCurrentUser = false;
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
    // The organiser called the event off.
    bool cancelled = false;
    // The user of this computer organises the event.
    bool organizedByCurrentUser = false;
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
    // without access. Read at once from what the backend keeps up to date (`changed` tells
    // when that moves), so it never waits. Main thread.
    virtual std::vector<CalendarEvent> events(const QDateTime& from, const QDateTime& to) = 0;

    // The process's backend; until one is installed, a stand-in with no calendar service.
    static std::shared_ptr<CalendarSource> current();
    static void install(std::shared_ptr<CalendarSource> source);

signals:
    // Some calendar's events changed; read them again.
    void changed();
};

} // namespace lumavert
