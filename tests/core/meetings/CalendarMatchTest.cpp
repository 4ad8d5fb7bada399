#include "core/meetings/CalendarMatch.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using CalendarMatch::Attendee;
using CalendarMatch::Event;

const QDateTime ten = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second), Qt::UTC);
}

Event call(const QString& id, QDateTime start, QDateTime end)
{
    Event event;
    event.id = id;
    event.title = id;
    event.start = std::move(start);
    event.end = std::move(end);
    event.attendees = { Attendee { QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com") } };
    return event;
}

TEST(CalendarMatchTest, OnlyTimedShortEventsWithPeopleOrALinkAreCalls)
{
    struct Case
    {
        const char* name;
        Event event;
        bool candidate;
    };
    Event allDay = call("all day", at(0, 0), at(23, 59));
    allDay.isAllDay = true;
    allDay.url = QStringLiteral("https://meet.google.com/abc");
    Event linkInNotes = call("link in notes", at(10, 0), at(12, 0));
    linkInNotes.attendees.clear();
    linkInNotes.notes = QStringLiteral("Join: https://meet.google.com/abc-defg-hij");
    Event upperCaseLocation = linkInNotes;
    upperCaseLocation.notes.reset();
    upperCaseLocation.location = QStringLiteral("HTTPS://ZOOM.US/j/1");
    Event otherHost = linkInNotes;
    otherHost.notes.reset();
    otherHost.url = QStringLiteral("https://example.com/room");
    const Case cases[] = {
        { "all day with a link", allDay, false },
        { "two hours, a link in the notes", linkInNotes, true },
        { "the host in capitals in the location", upperCaseLocation, true },
        { "another host, no attendees", otherHost, false },
        { "four hours", call("four hours", at(9, 0), at(13, 0)), true },
        { "four hours and a minute", call("workshop", at(9, 0), at(13, 1)), false },
        { "ends as it starts", call("empty", at(9, 0), at(9, 0)), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarMatch::isCandidate(c.event), c.candidate) << c.name;
}

TEST(CalendarMatchTest, TheCallGoingOnIsTheNearestStart)
{
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "four minutes ahead", { call("a", at(10, 4), at(10, 30)) }, "a" },
        { "six minutes ahead", { call("a", at(10, 6), at(10, 30)) }, std::nullopt },
        { "begun ten minutes ago", { call("a", at(9, 50), at(10, 30)) }, "a" },
        { "begun a second earlier", { call("a", at(9, 49, 59), at(10, 30)) }, std::nullopt },
        { "ended just now", { call("a", at(9, 55), at(10, 0)) }, std::nullopt },
        { "the nearer of two",
            { call("earlier", at(9, 55), at(10, 30)), call("later", at(10, 3), at(10, 30)) },
            "later" },
        { "equal distance, the first listed",
            { call("first", at(9, 58), at(10, 30)), call("second", at(10, 2), at(10, 30)) },
            "first" },
        { "nothing", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto found = CalendarMatch::event(ten, c.events);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.name;
    }
}

TEST(CalendarMatchTest, TheReminderFindsWhatStartsWithinTheWindow)
{
    const auto find = [](std::vector<Event> events) {
        const auto found = CalendarMatch::upcoming(events, ten, 75);
        return found ? std::optional(found->id) : std::nullopt;
    };
    EXPECT_EQ(find({ call("a", at(10, 1, 15), at(10, 30)) }), "a");
    EXPECT_EQ(find({ call("a", at(10, 1, 16), at(10, 30)) }), std::nullopt);
    EXPECT_EQ(find({ call("a", at(10, 0), at(10, 30)) }), std::nullopt);
    EXPECT_EQ(find({ call("late", at(10, 1), at(10, 30)), call("soon", at(10, 0, 30), at(10, 30)),
                  call("also soon", at(10, 0, 30), at(10, 30)) }),
        "soon");
}

TEST(CalendarMatchTest, AttendeesFirstNames)
{
    struct Case
    {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "Mary Ann Lee", {}, "Mary" },
        { "  lee ", {}, "Lee" },
        { {}, "team.lead@example.com", "Team" },
        { {}, "sales2@example.com", std::nullopt },
        { "ann@example.com Lee", "bo_rand@example.com", "Bo" },
        { "R2D2", "ann@example.com", std::nullopt },
        { {}, "@@", std::nullopt },
        { {}, {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarMatch::firstName({ c.name, c.email }), c.expected)
            << c.name.value_or("-").toStdString() << " " << c.email.value_or("-").toStdString();
}

} // namespace
} // namespace lumavert
