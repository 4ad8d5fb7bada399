#pragma once

#include "base/CancelToken.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QVariantList>

#include <memory>

namespace lumavert {

class Clock;
class MeetingCalendar;
class SystemSettingsPanes;

// The "Today" card of the Meetings page: the rest of the day's calendar events with a way to
// take notes for one about to begin, or what it takes to see them. It keeps nothing between
// readings: the rows are worked out again each time something may have moved.
class MeetingTodayCard final : public QObject
{
    Q_OBJECT
    // "off", "denied", "missing" (no calendar service at all) or "on".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message line's button; empty: none.
    Q_PROPERTY(QString button READ button NOTIFY changed)
    // Each row: "time", "title", "takeNotes" (bool).
    Q_PROPERTY(QVariantList events READ events NOTIFY changed)
    // Set by the view: only a card on screen follows the clock.
    Q_PROPERTY(bool onScreen READ isOnScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // Whether it waits for the next moment its rows change.
    Q_PROPERTY(bool running READ isRunning NOTIFY onScreenChanged)

public:
    static constexpr int maxEvents = 5;
    // How soon an event must start to offer taking notes.
    static constexpr qint64 takeNotesLead = 300;
    // How far back an event may have started and still be running.
    static constexpr qint64 lookBack = 3600;
    // The longest it waits between readings while on screen, for what no moment announces (a
    // suspended machine, an access changed elsewhere).
    static constexpr qint64 longestWait = 900;

    struct Services
    {
        std::shared_ptr<MeetingCalendar> calendar;
        Clock* clock = nullptr;
        // Where "today" is; the user's own zone unless a test says otherwise.
        QTimeZone zone = QTimeZone::systemTimeZone();
        // None: the installed one.
        std::shared_ptr<SystemSettingsPanes> panes = nullptr;
    };

    explicit MeetingTodayCard(Services services, QObject* parent = nullptr);
    ~MeetingTodayCard() override;

    QString state() const { return m_state; }
    QString message() const;
    QString button() const;
    QVariantList events() const { return m_events; }
    bool isOnScreen() const { return m_onScreen; }
    // Coming on screen brings the rows up to date, then wakes only when one of them changes
    // with the clock: an offer of taking notes appears, an event ends, the day ends.
    void setOnScreen(bool onScreen);
    bool isRunning() const { return m_nextReading.isValid(); }
    // When the clock alone next changes the rows (or the longest wait ends); for tests.
    QDateTime nextReading() const { return m_nextReading; }

    // Whether a meeting records: while one does no row offers taking notes.
    void setRecording(bool recording);
    // The message line's button.
    Q_INVOKABLE void runButton();
    // The application became active or time moved on: access and rows are read again.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void onScreenChanged();

private:
    void update();
    void waitUntil(const QDateTime& at);

    Services m_services;
    bool m_recording = false;
    QString m_state;
    QVariantList m_events;
    bool m_onScreen = false;
    QDateTime m_nextReading;
    CancelToken m_wait;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
