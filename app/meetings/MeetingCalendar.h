#pragma once

#include "app/news/MeetingCalendarWatching.h"
#include "base/CancelToken.h"
#include "platform/CalendarSource.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
class MeetingControlling;

// The application's one way into the user's calendars: the access the settings and the
// Meetings page show, the events as the meeting code sees them, a reminder shortly before a
// meeting starts, and the names of the people in the meetings around now for dictation hints.
// Everything needs the "meetingCalendar" setting on and the calendars reachable. Main thread.
class MeetingCalendar final : public MeetingCalendarWatching
{
    Q_OBJECT
    Q_PROPERTY(Access access READ access NOTIFY accessChanged)

public:
    enum class Access { off, on, denied };
    Q_ENUM(Access)

    static constexpr std::chrono::seconds checkInterval { 30 };
    // How soon a meeting must start to be reminded of.
    static constexpr double remindLead = 75;
    static constexpr int maxHintNames = 15;

    struct Services
    {
        std::shared_ptr<CalendarSource> source;
        Clock* clock = nullptr;
        // Whether a recording runs; none: never.
        QPointer<MeetingControlling> controller;
    };

    explicit MeetingCalendar(Services services, QObject* parent = nullptr);
    ~MeetingCalendar() override;

    // The meeting controller is made after the calendar it reads events from.
    void setController(MeetingControlling* controller) { m_services.controller = controller; }

    Access access() const { return m_access; }
    // There is no calendar service on this computer at all, so no setting can help.
    bool serviceMissing() const
    {
        return m_services.source->access() == CalendarSource::Access::unavailable;
    }
    // Reads the setting and the calendars' state again.
    void refreshAccess();
    // The user's switch; true when the feature ends up on. Asks the calendars only when they
    // have never answered; a refusal is not asked again.
    QCoro::Task<bool> setEnabled(bool on);

    void startWatching() override;
    void stopWatching();
    bool isWatching() const { return m_watching.has_value(); }
    std::optional<QDateTime> lastOfferAt() const override { return m_lastOfferAt; }
    std::vector<CalendarMatch::Event> events(
        const QDateTime& from, const QDateTime& to) const override;
    // The periodic look for a meeting about to start; also refreshes the hint names.
    void check();
    // The people in the user's meetings two hours either side of the last check.
    QStringList hintNames() const { return m_hintNames; }
    // The event's id in reminders and matches: one per occurrence.
    static QString occurrenceId(const CalendarEvent& event);

signals:
    void accessChanged();
    // Some calendar's events changed; they are read again.
    void eventsChanged();

private:
    bool usable() const;
    bool recording() const;
    void setAccess(Access access);
    void updateHintNames(const QDateTime& now);
    void sourceChanged();
    static QCoro::Task<> watch(QPointer<MeetingCalendar> self, Clock& clock, CancelToken token);

    Services m_services;
    Access m_access = Access::off;
    std::optional<QDateTime> m_lastOfferAt;
    // While watching: cancels the periodic check.
    std::optional<CancelToken> m_watching;
    // startWatching was asked for while the calendars had not answered yet.
    bool m_wantsWatching = false;
    QSet<QString> m_reminded;
    QStringList m_hintNames;
};

} // namespace lumavert
