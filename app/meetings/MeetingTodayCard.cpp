#include "app/meetings/MeetingTodayCard.h"

#include "app/meetings/MeetingCalendar.h"
#include "app/news/MeetingControlling.h"
#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/SystemSettingsPanes.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QVariantMap>

#include <utility>

namespace lumavert {

MeetingTodayCard::MeetingTodayCard(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT_X(m_services.calendar && m_services.clock, "MeetingTodayCard",
        "needs a calendar and a clock");
    connect(m_services.calendar.get(), &MeetingCalendar::accessChanged, this,
        &MeetingTodayCard::update);
    connect(m_services.calendar.get(), &MeetingCalendar::eventsChanged, this,
        &MeetingTodayCard::update);
    // A plain core application (the tests) has no application state to follow.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    refresh();
            });
    update();
}

QString MeetingTodayCard::message() const
{
    if (m_state == QLatin1String("off"))
        return QStringLiteral("See today's calls here, and get a nudge when one starts.");
    if (m_state == QLatin1String("denied"))
        return QStringLiteral("Lumavert can't see your calendar. Allow it in system settings.");
    if (m_state == QLatin1String("missing"))
        return QStringLiteral(
            "Lumavert can't find a calendar. Add one in your calendar app or online accounts.");
    return m_events.isEmpty() ? QStringLiteral("No more meetings today.") : QString();
}

QString MeetingTodayCard::button() const
{
    if (m_state == QLatin1String("off"))
        return QStringLiteral("Connect calendar");
    if (m_state == QLatin1String("denied")) {
        const auto panes = m_services.panes ? m_services.panes : SystemSettingsPanes::current();
        // A desktop without a calendar page gets no button that does nothing.
        if (panes->canOpen(SystemSettingsPanes::Pane::calendars))
            return QStringLiteral("Open system settings");
    }
    return {};
}

void MeetingTodayCard::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    update();
}

void MeetingTodayCard::runButton()
{
    if (m_state == QLatin1String("off")) {
        QPointer<MeetingTodayCard> self(this);
        m_services.calendar->setEnabled(true).then([self](bool) {
            if (self)
                self->update();
        });
        return;
    }
    if (m_state == QLatin1String("denied")) {
        const auto panes = m_services.panes ? m_services.panes : SystemSettingsPanes::current();
        panes->open(SystemSettingsPanes::Pane::calendars);
    }
}

void MeetingTodayCard::refresh()
{
    // The access may have moved in the desktop's settings while the application was away.
    m_services.calendar->refreshAccess();
    update();
}

void MeetingTodayCard::update()
{
    QString state;
    switch (m_services.calendar->access()) {
    case MeetingCalendar::Access::off:
        state = QStringLiteral("off");
        break;
    case MeetingCalendar::Access::denied:
        state = m_services.calendar->serviceMissing() ? QStringLiteral("missing")
                                                      : QStringLiteral("denied");
        break;
    case MeetingCalendar::Access::on:
        state = QStringLiteral("on");
        break;
    }
    QVariantList rows;
    if (state == QLatin1String("on")) {
        const QDateTime now = m_services.clock->now();
        const QDate today = now.toTimeZone(m_services.zone).date();
        // The next day's start, not a fixed 24 hours: a day with a clock change is 23 or 25
        // hours long.
        const QDateTime end = today.addDays(1).startOfDay(m_services.zone);
        const QLocale locale;
        for (const CalendarMatch::Event& event :
            m_services.calendar->events(now.addSecs(-lookBack), end)) {
            if (event.isAllDay || !(event.end > now))
                continue;
            if (rows.size() == maxEvents)
                break;
            rows.push_back(QVariantMap {
                { QStringLiteral("time"),
                    locale.toString(event.start.toTimeZone(m_services.zone).time(),
                        Text::shortTimeFormat(locale)) },
                { QStringLiteral("title"),
                    event.title.isEmpty() ? QStringLiteral("Meeting") : event.title },
                { QStringLiteral("takeNotes"),
                    !m_recording && event.start <= now.addSecs(takeNotesLead) },
            });
        }
    }
    if (state == m_state && rows == m_events)
        return;
    m_state = state;
    m_events = rows;
    emit changed();
}

} // namespace lumavert
