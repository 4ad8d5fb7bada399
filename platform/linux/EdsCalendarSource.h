#pragma once

#include "platform/CalendarSource.h"

#include <memory>

namespace lumavert {

// Every enabled calendar of Evolution Data Server (the GNOME calendars and the accounts set up
// there), recurring events as their occurrences. The service is first asked when someone wants
// the calendars; its registry answers in about a second, and access counts as granted once it
// has (the service asks the user nothing), unavailable when it cannot be reached. Each calendar's
// view keeps a copy of its objects up to date on the main thread's GLib loop, so a read expands
// occurrences from that copy at once. The user is whoever the mail accounts or the calendar's own
// account name by address.
class EdsCalendarSource final : public CalendarSource
{
    Q_OBJECT
public:
    EdsCalendarSource();
    ~EdsCalendarSource() override;

    Access access() override;
    // Waits until the registry has answered and the calendars are open.
    QCoro::Task<bool> requestAccess() override;
    // What the calendars' views hold now; empty until they have loaded.
    std::vector<CalendarEvent> events(const QDateTime& from, const QDateTime& to) override;

    struct Calendar;
    struct Private;

signals:
    // The registry answered (or failed) and every calendar finished opening.
    void settled();

private:
    std::unique_ptr<Private> d;
};

} // namespace lumavert
