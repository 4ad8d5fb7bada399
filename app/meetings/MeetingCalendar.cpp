#include "app/meetings/MeetingCalendar.h"

#include "app/news/MeetingControlling.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/CalendarMatch.h"
#include "platform/Clock.h"

#include <utility>

namespace lumavert {
namespace {

// Only spaces and tabs: a name is trimmed as the calendar wrote it, nothing more.
QString trimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(name.at(begin)))
        ++begin;
    while (end > begin && blank(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

const CalendarAttendee* currentUser(const CalendarEvent& event)
{
    for (const CalendarAttendee& attendee : event.attendees) {
        if (attendee.isCurrentUser)
            return &attendee;
    }
    return nullptr;
}

} // namespace

MeetingCalendar::MeetingCalendar(Services services, QObject* parent)
    : MeetingCalendarWatching(parent)
    , m_services(std::move(services))
{
    Q_ASSERT_X(
        m_services.source && m_services.clock, "MeetingCalendar", "needs a source and a clock");
    // The calendars answer late (the service starts on first use) and change: either way the
    // access and the reminders are looked at again.
    connect(
        m_services.source.get(), &CalendarSource::changed, this, &MeetingCalendar::sourceChanged);
    refreshAccess();
}

MeetingCalendar::~MeetingCalendar()
{
    stopWatching();
}

QString MeetingCalendar::occurrenceId(const CalendarEvent& event)
{
    return event.id + QLatin1Char('@') + QString::number(event.start.toSecsSinceEpoch());
}

bool MeetingCalendar::usable() const
{
    return SettingsStore().meetingCalendar()
        && m_services.source->access() == CalendarSource::Access::granted;
}

bool MeetingCalendar::recording() const
{
    return m_services.controller && m_services.controller->phase().isRecording();
}

void MeetingCalendar::setAccess(Access access)
{
    if (m_access == access)
        return;
    m_access = access;
    emit accessChanged();
}

void MeetingCalendar::refreshAccess()
{
    // With the switch off the calendars are not even asked, so the service is not started.
    if (!SettingsStore().meetingCalendar()) {
        setAccess(Access::off);
        return;
    }
    switch (m_services.source->access()) {
    case CalendarSource::Access::granted:
        setAccess(Access::on);
        return;
    case CalendarSource::Access::notDetermined:
        setAccess(Access::off);
        return;
    case CalendarSource::Access::denied:
    case CalendarSource::Access::unavailable:
        setAccess(Access::denied);
        return;
    }
}

QCoro::Task<bool> MeetingCalendar::setEnabled(bool on)
{
    const SettingsStore settings;
    if (!on) {
        settings.setMeetingCalendar(false);
        refreshAccess();
        stopWatching();
        co_return false;
    }
    const CalendarSource::Access status = m_services.source->access();
    if (status == CalendarSource::Access::granted) {
        settings.setMeetingCalendar(true);
        setAccess(Access::on);
        startWatching();
        co_return true;
    }
    if (status != CalendarSource::Access::notDetermined) {
        // Refused before, or no calendar service at all: nothing to ask.
        settings.setMeetingCalendar(false);
        setAccess(Access::denied);
        co_return false;
    }
    QPointer<MeetingCalendar> self(this);
    std::shared_ptr<CalendarSource> source = m_services.source;
    const bool granted = co_await source->requestAccess();
    if (!self)
        co_return false;
    settings.setMeetingCalendar(granted);
    setAccess(granted ? Access::on : Access::denied);
    if (granted)
        startWatching();
    co_return granted;
}

void MeetingCalendar::startWatching()
{
    if (!usable()) {
        // Kept for when the calendars answer: a start of the application asks before they do.
        m_wantsWatching = SettingsStore().meetingCalendar();
        return;
    }
    m_wantsWatching = false;
    if (m_watching)
        return;
    m_watching = CancelToken();
    watch(this, *m_services.clock, *m_watching);
    check();
}

void MeetingCalendar::stopWatching()
{
    m_wantsWatching = false;
    if (m_watching)
        std::exchange(m_watching, std::nullopt)->cancel();
}

QCoro::Task<> MeetingCalendar::watch(
    QPointer<MeetingCalendar> self, Clock& clock, CancelToken token)
{
    // Named, and in the sleep's own unit: GCC 12 mishandles a converted temporary awaited here.
    constexpr std::chrono::milliseconds interval = checkInterval;
    while (self && !token.isCancelled()) {
        const bool slept = co_await clock.sleep(interval, token);
        if (!slept || !self || token.isCancelled())
            co_return;
        self->check();
    }
}

void MeetingCalendar::sourceChanged()
{
    refreshAccess();
    if (m_wantsWatching)
        startWatching();
    if (m_watching)
        check();
    emit eventsChanged();
}

std::vector<CalendarMatch::Event> MeetingCalendar::events(
    const QDateTime& from, const QDateTime& to) const
{
    std::vector<CalendarMatch::Event> found;
    if (!usable())
        return found;
    for (const CalendarEvent& event : m_services.source->events(from, to)) {
        if (event.cancelled || !event.start.isValid() || !event.end.isValid())
            continue;
        if (const CalendarAttendee* user = currentUser(event);
            user && user->participation == CalendarAttendee::Participation::declined)
            continue;
        CalendarMatch::Event converted = event;
        converted.id = occurrenceId(event);
        converted.attendees.clear();
        for (const CalendarAttendee& attendee : event.attendees) {
            if (attendee.isCurrentUser || attendee.kind == CalendarAttendee::Kind::room
                || attendee.kind == CalendarAttendee::Kind::resource)
                continue;
            converted.attendees.push_back(attendee);
        }
        found.push_back(std::move(converted));
    }
    return found;
}

void MeetingCalendar::check()
{
    const QDateTime now = m_services.clock->now();
    updateHintNames(now);
    if (!usable() || recording() || !SettingsStore().meetingSuggestions()
        || !KeychainStore::apiKey())
        return;
    const auto next = CalendarMatch::upcoming(events(now, now.addSecs(180)), now, remindLead);
    if (!next || m_reminded.contains(next->id))
        return;
    m_reminded.insert(next->id);
    m_lastOfferAt = now;
    emit reminded(*next);
}

void MeetingCalendar::updateHintNames(const QDateTime& now)
{
    if (!usable()) {
        m_hintNames.clear();
        return;
    }
    QStringList names;
    QSet<QString> seen;
    for (const CalendarEvent& event :
        m_services.source->events(now.addSecs(-7200), now.addSecs(7200))) {
        if (event.cancelled || event.isAllDay)
            continue;
        const CalendarAttendee* user = currentUser(event);
        const bool attends
            = user && user->participation != CalendarAttendee::Participation::declined;
        if (!event.organizedByCurrentUser && !attends)
            continue;
        for (const CalendarAttendee& attendee : event.attendees) {
            if (attendee.isCurrentUser || attendee.kind != CalendarAttendee::Kind::person
                || !attendee.name)
                continue;
            const QString name = trimmedName(*attendee.name);
            if (name.isEmpty() || name.contains(QLatin1Char('@')))
                continue;
            if (seen.contains(name.toLower()))
                continue;
            seen.insert(name.toLower());
            names << name;
        }
    }
    m_hintNames = names.mid(0, maxHintNames);
}

} // namespace lumavert
