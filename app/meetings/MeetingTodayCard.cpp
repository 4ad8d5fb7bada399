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

MeetingTodayCard::~MeetingTodayCard()
{
    *m_alive = false;
    m_wait.cancel();
}

void MeetingTodayCard::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    emit onScreenChanged();
    if (onScreen) {
        refresh();
    } else {
        m_wait.cancel();
        m_nextReading = {};
    }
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
    const QDateTime now = m_services.clock->now();
    QDateTime next = now.addSecs(longestWait);
    const auto sooner = [&](const QDateTime& at) {
        if (at > now && at < next)
            next = at;
    };
    if (state == QLatin1String("on")) {
        const QDate today = now.toTimeZone(m_services.zone).date();
        // The next day's start, not a fixed 24 hours: a day with a clock change is 23 or 25
        // hours long.
        const QDateTime end = today.addDays(1).startOfDay(m_services.zone);
        sooner(end);
        const QLocale locale;
        for (const CalendarMatch::Event& event :
            m_services.calendar->events(now.addSecs(-lookBack), end)) {
            if (event.isAllDay)
                continue;
            // The moments this event changes the rows: its offer, its end, and its leaving
            // the hour looked back over.
            sooner(event.start.addSecs(-takeNotesLead));
            sooner(event.end);
            if (event.end > event.start.addSecs(lookBack))
                sooner(event.start.addSecs(lookBack));
            if (!(event.end > now))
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
    if (m_onScreen)
        waitUntil(next);
    if (state == m_state && rows == m_events)
        return;
    m_state = state;
    m_events = rows;
    emit changed();
}

void MeetingTodayCard::waitUntil(const QDateTime& at)
{
    if (at == m_nextReading)
        return;
    m_wait.cancel();
    m_wait = CancelToken();
    m_nextReading = at;
    const auto wait
        = std::chrono::milliseconds(std::max<qint64>(1, m_services.clock->now().msecsTo(at)));
    [](MeetingTodayCard* card, Clock& clock, std::chrono::milliseconds duration, CancelToken token,
        std::shared_ptr<bool> alive) -> QCoro::Task<> {
        const bool slept = co_await clock.sleep(duration, token);
        if (!slept || token.isCancelled() || !*alive)
            co_return;
        // A wake a little early finds nothing changed and waits the rest.
        card->m_nextReading = {};
        card->refresh();
    }(this, *m_services.clock, wait, m_wait, m_alive);
}

} // namespace lumavert
