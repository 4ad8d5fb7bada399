#pragma once

#include "platform/CalendarSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Which calendar event a call belongs to, over events the caller has read. Only events that
// look like calls count: timed, at most four hours, with attendees or an online-meeting link.
namespace CalendarMatch {

using Attendee = CalendarAttendee;
using Event = CalendarEvent;

// The short name to address an attendee by: the name's first word, else the first piece of the
// address's local part, capitalised; none when it holds a digit.
std::optional<QString> firstName(const Attendee& attendee);

// Longest event that still counts as a call.
constexpr double maxDuration = 4 * 3600;

bool hasMeetingLink(const Event& event);
bool isCandidate(const Event& event);
// The call going on at `now`: a candidate begun at most 10 minutes ago or beginning within 5,
// not yet over, whose start is nearest to now.
std::optional<Event> event(const QDateTime& now, const std::vector<Event>& events);
// Whom a meeting's record names from its event: the first word of each attendee's name that is
// not an address, and every attendee's address.
struct Names
{
    QStringList attendees;
    QStringList emails;
};
Names names(const Event& event);
// The candidate starting soonest after `now`, within `within` seconds.
std::optional<Event> upcoming(
    const std::vector<Event>& events, const QDateTime& now, double within);

} // namespace CalendarMatch
} // namespace lumavert
