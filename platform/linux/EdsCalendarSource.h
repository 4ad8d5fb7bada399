#pragma once

#include "platform/CalendarSource.h"

#include <memory>

namespace lumavert {

// Every enabled calendar of Evolution Data Server (the GNOME calendars and the accounts set up
// there), recurring events as their occurrences. Everything is asynchronous on the main thread's
// GLib loop: the service is first asked when someone wants the calendars, its registry answers
// in about a second, and access counts as granted once it has (the service asks the user
// nothing), unavailable when it cannot be reached.
class EdsCalendarSource final : public CalendarSource
{
    Q_OBJECT
public:
    EdsCalendarSource();
    ~EdsCalendarSource() override;

    Access access() override;
    // Waits until the registry has answered and the calendars are open.
    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<std::vector<CalendarEvent>> events(QDateTime from, QDateTime to) override;

    struct Private;

signals:
    // The registry answered (or failed) and every calendar finished opening.
    void settled();

private:
    std::unique_ptr<Private> d;
};

} // namespace lumavert
